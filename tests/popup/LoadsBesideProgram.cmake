# Copies PROGRAM and LIBRARY into the empty folder WORK and checks that the program, run
# from there, loads the library lying beside it, as the installer lays them out.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${PROGRAM}" "${LIBRARY}" DESTINATION "${WORK}")
get_filename_component(program "${PROGRAM}" NAME)
get_filename_component(library "${LIBRARY}" NAME)

execute_process(COMMAND ldd "${WORK}/${program}" OUTPUT_VARIABLE linked RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd failed on ${WORK}/${program}")
endif()
string(REGEX MATCH "${library} => ([^ \n]+)" found "${linked}")
if(NOT CMAKE_MATCH_1 STREQUAL "${WORK}/${library}")
  message(FATAL_ERROR "${program} loads '${CMAKE_MATCH_1}', not the library beside it:\n${linked}")
endif()

execute_process(COMMAND "${WORK}/${program}" --gtest_list_tests RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${program} does not start from ${WORK}: ${errors}")
endif()
file(REMOVE_RECURSE "${WORK}")
