# Runs the analysis dump and compares its SHA-256 with the kept one. With the environment
# variable DURNIX_UPDATE_SNAPSHOT=1 it writes the new hash instead (only after a change that
# is meant to change results).
# Each run writes a dump of its own, so that two runs on one build tree (two ctest runs at
# once) do not write one file together; a dump that differs is kept as OUT for comparison.
string(RANDOM LENGTH 12 run)
set(dump ${OUT}.${run})
execute_process(COMMAND ${DUMP} ${CELLS} OUTPUT_FILE ${dump} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${dump})
  message(FATAL_ERROR "the analysis dump failed with status ${status}")
endif()
file(SHA256 ${dump} actual)
if("$ENV{DURNIX_UPDATE_SNAPSHOT}" STREQUAL "1")
  file(REMOVE ${dump})
  file(WRITE ${EXPECTED} "${actual}\n")
  message(STATUS "snapshot written: ${actual}")
  return()
endif()
file(STRINGS ${EXPECTED} expected LIMIT_COUNT 1)
if(NOT actual STREQUAL expected)
  file(RENAME ${dump} ${OUT})
  message(FATAL_ERROR "the analysis differs from the snapshot: dump ${OUT} has SHA-256 "
                      "${actual}, the snapshot ${expected}; compare with the dump of the "
                      "commit before the change to see which cell and field moved")
endif()
file(REMOVE ${dump})
message(STATUS "analysis snapshot equal: ${actual}")
