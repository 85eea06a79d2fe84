# The two set-up commands of the README, plus the targets that are never part of the tests.
BUILD_DIR ?= build
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# ccache, where installed, keeps rebuilds of unchanged files cheap (CCACHE_DISABLE=1 turns it off).
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE),-UCMAKE_CXX_COMPILER_LAUNCHER)

.PHONY: all deps configure build test run bench fuzz screenshots package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

run: build
	@bash scripts/run-demo.sh $(BUILD_DIR)

bench: build
	@bash scripts/run-benchmarks.sh $(BUILD_DIR)

# The windows of the Doriradu, the pop-up control, the Manager and the client rendered
# offscreen to PNG files in $(BUILD_DIR)/screenshots.
screenshots: configure
	@cmake --build $(BUILD_DIR) --target doriradu-screenshots -j $(JOBS)
	@QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/doriradu-screenshots $(BUILD_DIR)/screenshots
	@cmake --build $(BUILD_DIR) --target popup-screenshots -j $(JOBS) && QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/popup-screenshots $(BUILD_DIR)/screenshots
	@cmake --build $(BUILD_DIR) --target manager-screenshots -j $(JOBS) && QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/manager-screenshots $(BUILD_DIR)/screenshots
	@cmake --build $(BUILD_DIR) --target client-screenshots -j $(JOBS) && QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/client-screenshots $(BUILD_DIR)/screenshots

# The Debian packages (server, client, Manager) in $(BUILD_DIR), then the server package
# unpacked into a temporary root and its Doriradu started from there.
package: build
	@cmake --build $(BUILD_DIR) --target package
	@bash scripts/test-package.sh $(BUILD_DIR)

# libFuzzer targets, built with clang in a build folder of their own.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOVALO2_FUZZ=ON $(LAUNCHER) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)
