# Runs the analysis dump and compares its SHA-256 with the kept one. With the environment
# variable DURNIX_UPDATE_SNAPSHOT=1 it writes the new hash instead (only after a change that
# is meant to change results).
execute_process(COMMAND ${DUMP} ${CELLS} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the analysis dump failed with status ${status}")
endif()
file(SHA256 ${OUT} actual)
if("$ENV{DURNIX_UPDATE_SNAPSHOT}" STREQUAL "1")
  file(WRITE ${EXPECTED} "${actual}\n")
  message(STATUS "snapshot written: ${actual}")
  return()
endif()
file(STRINGS ${EXPECTED} expected LIMIT_COUNT 1)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "the analysis differs from the snapshot: dump ${OUT} has SHA-256 "
                      "${actual}, the snapshot ${expected}; compare with the dump of the "
                      "commit before the change to see which cell and field moved")
endif()
message(STATUS "analysis snapshot equal: ${actual}")
