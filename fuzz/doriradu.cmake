# The Doriradu's core driven whole through the fake host of its tests.
add_subdirectory(${PROJECT_SOURCE_DIR}/doriradu/security ${CMAKE_BINARY_DIR}/doriradu/security)
add_subdirectory(${PROJECT_SOURCE_DIR}/doriradu/core ${CMAKE_BINARY_DIR}/doriradu/core)
add_executable(fuzz_doriradu_core ${CMAKE_CURRENT_LIST_DIR}/fuzz_doriradu_core.cpp
  ${PROJECT_SOURCE_DIR}/tests/doriradu/core/FakeHost.cpp)
target_include_directories(fuzz_doriradu_core PRIVATE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/tests/doriradu/core)
target_link_libraries(fuzz_doriradu_core PRIVATE tovalo_doriradu_core)
target_link_options(fuzz_doriradu_core PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_doriradu_core PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
