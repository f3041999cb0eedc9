# Plays the match headless twice with the same seed and fails unless both print the same text,
# and unless the match was played from its scene to a result.
foreach(run 1 2)
  execute_process(COMMAND ${EXE} --headless --seed 7
                  OUTPUT_VARIABLE out${run} RESULT_VARIABLE rc${run})
  if(NOT rc${run} EQUAL 0)
    message(FATAL_ERROR "headless run ${run} exited with ${rc${run}}")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  message(FATAL_ERROR "headless runs differ:\n${out1}\n---\n${out2}")
endif()
if(NOT out1 MATCHES "scene loads: 2, active scene: SampleScene")
  message(FATAL_ERROR "headless run did not play the match scene:\n${out1}")
endif()
if(NOT out1 MATCHES "result: (win|loss)")
  message(FATAL_ERROR "headless match ended without a result:\n${out1}")
endif()
