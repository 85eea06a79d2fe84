# The Doriradu's load generator (not a Google Benchmark: bench/run-loadgen.sh drives it).
add_executable(loadgen
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/DemoConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/ListeningPort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/Options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/ProcessMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/RecordScanner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/Swarm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadgen/main.cpp
)
target_link_libraries(loadgen PRIVATE tovalo_bench_relay tovalo_bench_tls tovalo_ini)
set_target_properties(loadgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
