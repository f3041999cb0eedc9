# One ctest entry per GoogleTest suite of a test binary, named `<binary>:<suite>` and running
# `<binary> --gtest_filter=<suite>.*`. A process per test would spend most of ctest's time
# starting sanitized processes; a process per suite keeps the entries small enough for ctest to
# spread them over the cores.
#
#   tollkeep_test_suites(<target> [LABELS <label>...])
#
# After the binary links, a step of its build lists its tests (--gtest_list_tests) and writes the
# entries to a file that ctest includes. Suites named *Drill (the drills' short forms) carry the
# label "drill" instead of the binary's labels. The test main exits 77 when every test it ran
# skipped, which ctest shows as a skip (SKIP_RETURN_CODE); a failure still fails.
#
# This file is also the script that writes the entries (cmake -P, with EXE, NAME, DIR, OUT and
# LABELS, comma-separated, set).

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                  RESULT_VARIABLE rc WORKING_DIRECTORY ${DIR})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}${errors}")
  endif()
  set(text "# Written by cmake/TestSuites.cmake from `${NAME} --gtest_list_tests`.\n")
  set(count 0)
  string(REPLACE "," ";" binary_labels "${LABELS}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends its name with a dot (a parameterised
    # suite adds "  # TypeParam = ..."); its tests follow, indented.
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      continue()
    endif()
    set(suite ${CMAKE_MATCH_1})
    set(labels ${binary_labels})
    if(suite MATCHES "Drill$")
      set(labels drill)
    endif()
    set(entry "${NAME}:${suite}")
    string(APPEND text "add_test([==[${entry}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    string(APPEND text "set_tests_properties([==[${entry}]==] PROPERTIES SKIP_RETURN_CODE 77"
                       " WORKING_DIRECTORY [==[${DIR}]==]")
    if(labels)
      string(APPEND text " LABELS [==[${labels}]==]")
    endif()
    string(APPEND text ")\n")
    math(EXPR count "${count} + 1")
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests listed no suite:\n${listing}")
  endif()
  file(WRITE ${OUT}.new "${text}")
  file(RENAME ${OUT}.new ${OUT})
  return()
endif()

function(tollkeep_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  string(REPLACE ";" "," labels "${arg_LABELS}")  # one argument of the step's command line
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DNAME=${target} -DLABELS=${labels}
            -DDIR=${CMAKE_CURRENT_BINARY_DIR} -DOUT=${out} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    BYPRODUCTS ${out}
    VERBATIM)
  # Until the binary is built, ctest shows one failing entry for it instead of none.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
       "if(EXISTS [==[${out}]==])\n"
       "  include([==[${out}]==])\n"
       "else()\n"
       "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
