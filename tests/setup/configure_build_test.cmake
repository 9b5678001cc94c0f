# tools/configure-build, as tools/run-local and tools/try-call run it: a
# new build directory is configured without the test suite, so a machine
# without the test packages builds the door; an existing one keeps its
# test suite.
function(configure_build dir)
  execute_process(COMMAND ${SOURCE}/tools/configure-build ${dir} ${ARGN}
                  RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/configure-build ${dir} failed: ${result}\n${errors}")
  endif()
endfunction()

function(expect_tests dir expected)
  file(STRINGS ${dir}/CMakeCache.txt setting REGEX "^PLEBISCAN_TESTS:BOOL=")
  if(NOT setting STREQUAL "PLEBISCAN_TESTS:BOOL=${expected}")
    message(FATAL_ERROR "${dir}: ${setting}, expected ${expected}")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
# A fresh machine: GoogleTest is not there.
configure_build(${SCRATCH}/fresh -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
expect_tests(${SCRATCH}/fresh OFF)
# A developer's build directory.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${SCRATCH}/developer
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${SCRATCH}/developer failed: ${result}")
endif()
configure_build(${SCRATCH}/developer)
expect_tests(${SCRATCH}/developer ON)
file(REMOVE_RECURSE ${SCRATCH})
