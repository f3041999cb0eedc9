# Runs the headless game twice with the same seed and fails unless both print the same text.
foreach(run 1 2)
  execute_process(COMMAND ${EXE} --headless --seed 7 --frames 300
                  OUTPUT_VARIABLE out${run} RESULT_VARIABLE rc${run})
  if(NOT rc${run} EQUAL 0)
    message(FATAL_ERROR "headless run ${run} exited with ${rc${run}}")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "headless runs differ:\n${out1}\n---\n${out2}")
endif()
if(NOT out1 MATCHES "scene loads: 2")
  message(FATAL_ERROR "headless run did not change scene:\n${out1}")
endif()
