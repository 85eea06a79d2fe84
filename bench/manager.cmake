# The options dump of a 100,000-user directory: its size against the Manager's reader bound.
tovalo_add_bench(bench_options_dump
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OptionsDumpBench.cpp
  LIBS tovalo_doriradu_core
)
