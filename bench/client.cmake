# The client: from "accepted" to the lists drawn, and one incoming message with 10,000
# inbox entries held (offscreen). Its memory at rest is measured by bench/client-memory.sh
# against the real Doriradu, its peak under a flood of 1 MiB messages by
# bench/client-flood.sh.
add_executable(bench_client_lists ${CMAKE_CURRENT_LIST_DIR}/ClientListsBench.cpp)
target_link_libraries(bench_client_lists PRIVATE tovalo_client_ui tovalo_wire benchmark::benchmark)
set_target_properties(bench_client_lists PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Banner scrolling: CPU share of one core over a run (prints it; not a timed test).
add_executable(bench_banner_scroll ${CMAKE_CURRENT_LIST_DIR}/BannerScrollBench.cpp)
target_link_libraries(bench_banner_scroll PRIVATE tovalo_client_ui)
set_target_properties(bench_banner_scroll PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
