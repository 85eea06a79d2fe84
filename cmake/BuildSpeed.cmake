# How the build stays quick on a small machine; scripts/build-times.py shows where time goes.

# Unity builds: most of a file's compile time is parsing Qt and GoogleTest headers, so the
# files of one target are compiled a few at a time. A batch that is too large makes one-file
# rebuilds slow; 8 keeps a touched file's rebuild within seconds.
option(TOVALO2_UNITY_BUILD "Compile each target's files in batches" ON)
if(TOVALO2_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# A faster linker where one is installed: the test binaries link large debug sections.
include(CheckLinkerFlag)
foreach(linker mold lld)
  find_program(TOVALO2_${linker}_PROGRAM NAMES ${linker} ld.${linker})
  if(TOVALO2_${linker}_PROGRAM)
    check_linker_flag(CXX "-fuse-ld=${linker}" TOVALO2_LINKER_${linker}_WORKS)
    if(TOVALO2_LINKER_${linker}_WORKS)
      add_link_options(-fuse-ld=${linker})
      message(STATUS "Linking with ${linker}")
      break()
    endif()
  endif()
endforeach()
