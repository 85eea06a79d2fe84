# tovalo_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2): one GoogleTest binary, its cases
# registered with CTest one by one.
function(tovalo_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tovalo_light_debug_info(${name})
  # Test code needs no full optimisation (the code under test keeps its own): -O1 cuts the
  # build's largest share.
  if(NOT MSVC)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Tests and benchmarks keep line tables only (-g1): a backtrace still names files and lines,
# while the objects and the links shrink to a fraction. The programs keep full debug info.
function(tovalo_light_debug_info target)
  if(NOT MSVC)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  endif()
endfunction()

# tovalo_add_bench(NAME SOURCES ... LIBS ...): one Google Benchmark binary in build/bench.
function(tovalo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  tovalo_light_debug_info(${name})
endfunction()
