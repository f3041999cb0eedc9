# Records a level-1 autoplay run with EXE and plays it back headless: the printouts must be
# byte for byte the same, and a replay whose content hash is changed must be refused with exit
# code 6 before anything is played.
set(file ${WORK}/level1.replay)
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EXE} autoplay --level 1 --seeds 4 --record ${file}
                OUTPUT_VARIABLE recorded ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT recorded MATCHES "level 1  seed 4  win")
  message(FATAL_ERROR "autoplay --record: exit ${rc}\n${recorded}${err}")
endif()
execute_process(COMMAND ${EXE} --replay ${file} --headless OUTPUT_VARIABLE played ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT played STREQUAL recorded)
  message(FATAL_ERROR "--replay: exit ${rc}\nrecorded:\n${recorded}played:\n${played}${err}")
endif()
file(READ ${file} text)
string(REGEX REPLACE "\"fnv1a64:[0-9a-f]+\"" "\"fnv1a64:0000000000000000\"" text "${text}")
file(WRITE ${WORK}/other-content.replay "${text}")
execute_process(COMMAND ${EXE} --replay ${WORK}/other-content.replay --headless
                OUTPUT_VARIABLE played ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 6 OR NOT err MATCHES "recorded on other game content" OR NOT played STREQUAL "")
  message(FATAL_ERROR "--replay of other content: exit ${rc}\n${played}${err}")
endif()
