tovalo_add_bench(bench_initab
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IniTabBench.cpp
  LIBS tovalo_ini
)
