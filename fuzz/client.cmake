# The client's core driven whole through the fake host of its tests.
add_subdirectory(${PROJECT_SOURCE_DIR}/client/core ${CMAKE_BINARY_DIR}/client/core)
add_executable(fuzz_client_core ${CMAKE_CURRENT_LIST_DIR}/fuzz_client_core.cpp
  ${PROJECT_SOURCE_DIR}/tests/client/core/FakeClientHost.cpp)
target_include_directories(fuzz_client_core PRIVATE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/tests/client/core)
target_link_libraries(fuzz_client_core PRIVATE tovalo_client_core)
target_link_options(fuzz_client_core PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_client_core PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
