# Runs EXE with ARGS (a list) and fails unless it exits with CODE and its output (standard output
# and standard error together) matches the regular expression MESSAGE.
execute_process(COMMAND ${EXE} ${ARGS} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL CODE)
  message(FATAL_ERROR "${EXE} ${ARGS}: exit ${rc}, expected ${CODE}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${MESSAGE}")
  message(FATAL_ERROR "${EXE} ${ARGS}: output does not match '${MESSAGE}':\n${out}${err}")
endif()
