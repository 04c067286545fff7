# Included by CTest before it runs anything: lists a test program's GoogleTest
# cases and writes the CTest file that runs them.
#   korvane_list_tests(PROGRAM <exe> WORKDIR <dir> LABEL <label> ENV <VAR=value>
#                      EACH <ON|OFF> OUT <ctest file>)
# A test program starts in a few tenths of a second under the sanitizers, so the
# cases of one suite share a process; with EACH every case runs in its own (the
# program tests, which are long and gain from running side by side, two jobs
# each).
function(korvane_list_tests)
  cmake_parse_arguments(ARG "" "PROGRAM;WORKDIR;LABEL;ENV;EACH;OUT" "" ${ARGN})
  execute_process(COMMAND ${ARG_PROGRAM} --gtest_list_tests
    WORKING_DIRECTORY ${ARG_WORKDIR}
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "${ARG_PROGRAM} could not list its tests: ${result}\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  set(suite "")
  foreach(line IN LISTS lines)
    # Comments after a case name carry its parameter or type.
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ].*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT ARG_EACH AND NOT suite MATCHES "^DISABLED_")
        string(APPEND content "add_test([==[${suite}]==] [==[${ARG_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n")
        string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKDIR}]==] LABELS [==[${ARG_LABEL}]==] ENVIRONMENT [==[${ARG_ENV}]==])\n")
      endif()
    elseif(ARG_EACH AND line MATCHES "^  ([^ ]+)$")
      set(name "${suite}.${CMAKE_MATCH_1}")
      if(NOT name MATCHES "(^|\\.)DISABLED_")
        string(APPEND content "add_test([==[${name}]==] [==[${ARG_PROGRAM}]==] [==[--gtest_filter=${name}]==])\n")
        # A program test runs the whole game, drawing on the software
        # renderer's own threads: it counts for two jobs, so a busy machine
        # still gives each copy the frames its waits expect.
        string(APPEND content "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKDIR}]==] LABELS [==[${ARG_LABEL}]==] ENVIRONMENT [==[${ARG_ENV}]==] PROCESSORS 2)\n")
      endif()
    endif()
  endforeach()
  # Written whole, so an interrupted listing is redone next time.
  file(WRITE "${ARG_OUT}.part" "${content}")
  file(RENAME "${ARG_OUT}.part" "${ARG_OUT}")
endfunction()
