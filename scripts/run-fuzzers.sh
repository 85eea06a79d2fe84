#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build="$1"; seconds="${2:-60}"
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"; mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/$name-" "$corpus" || status=1
done
exit $status
