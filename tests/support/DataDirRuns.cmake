# Headless runs keep the player's data in memory unless a data folder is named: with HOME pointing
# at an empty folder and no data folder set, a run creates nothing there; with --data-dir the save
# lands in that folder.
set(home ${WORK}/home)
set(named ${WORK}/named)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${home})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=TOLLKEEP_DATA_DIR --unset=XDG_DATA_HOME HOME=${home}
                        ${EXE} --headless --frames 5
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "headless run exited with ${rc}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true ${home}/*)
if(left)
  message(FATAL_ERROR "a headless run wrote to the home folder: ${left}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${home} ${EXE} --headless --frames 5 --data-dir ${named}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT EXISTS ${named}/store.db)
  message(FATAL_ERROR "a run with --data-dir left no store in it (exit ${rc})")
endif()
file(REMOVE_RECURSE ${WORK})
