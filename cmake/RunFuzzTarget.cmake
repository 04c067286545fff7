# cmake -DPROGRAM=<fuzz target> -DARGS=<a|b|...> -DTEMP=<folder> -P RunFuzzTarget.cmake
# Runs a fuzz target with TEMP as its temporary folder; fails when the target
# fails or leaves anything there (every process would leave it again).
file(REMOVE_RECURSE ${TEMP})
file(MAKE_DIRECTORY ${TEMP})
set(ENV{TMPDIR} ${TEMP})
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
file(GLOB left LIST_DIRECTORIES true ${TEMP}/* ${TEMP}/.*)
if(left)
  message(FATAL_ERROR "${PROGRAM} left in its temporary folder: ${left}")
endif()
file(REMOVE_RECURSE ${TEMP})
