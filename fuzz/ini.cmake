add_executable(fuzz_initab_load ${CMAKE_CURRENT_LIST_DIR}/fuzz_initab_load.cpp)
target_link_libraries(fuzz_initab_load PRIVATE tovalo_ini)
target_link_options(fuzz_initab_load PRIVATE -fsanitize=fuzzer)
set_target_properties(fuzz_initab_load PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
