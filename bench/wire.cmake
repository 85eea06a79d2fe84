tovalo_add_bench(bench_record_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordReaderBench.cpp
  LIBS tovalo_wire
)
