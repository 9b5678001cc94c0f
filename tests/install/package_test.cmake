# cpack -G DEB in the build directory. MODE files: the package's files,
# its version in Debian's syntax, dependencies computed from the programs'
# libraries, no lintian errors or warnings, and the systemd units it holds
# as examples are the README's. MODE install (as root, where dpkg is): it
# installs, "plebisc --version" runs, and it is removed again without a
# trace.
set(out ${SCRATCH}/${MODE})
file(REMOVE_RECURSE ${out})
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  message("SKIPPED: dpkg-deb is missing (Debian's dpkg)")
  return()
endif()
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${out}
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
set(package ${out}/plebiscan_1.0~b3_amd64.deb)
if(NOT result EQUAL 0 OR NOT EXISTS ${package})
  message(FATAL_ERROR "cpack -G DEB failed: ${result}\n${log}")
endif()

function(field name expected)
  execute_process(COMMAND ${DPKG_DEB} -f ${package} ${name} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "${expected}")
    message(FATAL_ERROR "${name}: \"${value}\" is not \"${expected}\"")
  endif()
endfunction()

if(MODE STREQUAL "files")
  execute_process(COMMAND ${DPKG_DEB} -c ${package} OUTPUT_VARIABLE listing)
  string(REGEX REPLACE "[^\n]* \\./" "/" listing "${listing}")
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" files "${listing}")
  list(SORT files)
  set(expected
      /usr/ /usr/bin/ /usr/bin/plebisc /usr/bin/pollfile /usr/bin/rafile /usr/share/
      /usr/share/doc/ /usr/share/doc/plebiscan/ /usr/share/doc/plebiscan/README.md
      /usr/share/doc/plebiscan/changelog.gz /usr/share/doc/plebiscan/copyright
      /usr/share/doc/plebiscan/examples/ /usr/share/doc/plebiscan/examples/plebiscan.socket
      /usr/share/doc/plebiscan/examples/plebiscan@.service /usr/share/lintian/
      /usr/share/lintian/overrides/ /usr/share/lintian/overrides/plebiscan
      /usr/share/man/ /usr/share/man/man1/
      /usr/share/man/man1/plebisc.1.gz /usr/share/man/man1/pollfile.1.gz
      /usr/share/man/man1/rafile.1.gz)
  if(NOT files STREQUAL expected)
    message(FATAL_ERROR "the package holds\n${listing}")
  endif()
  field(Package "^plebiscan$")
  field(Version "^1\\.0~b3$")
  # Computed from the shared libraries the programs are linked with: the
  # C and C++ libraries, each with the version its symbols need.
  field(Depends "^libc6 \\(>= [0-9.]+\\), .*libstdc\\+\\+6 \\(>= [0-9.]+\\)")
  execute_process(COMMAND dpkg --compare-versions 1.0~b3 lt 1.0 RESULT_VARIABLE before)
  if(NOT before EQUAL 0)
    message(FATAL_ERROR "1.0~b3 does not sort before 1.0")
  endif()

  # The units the README shows, as it shows them.
  file(READ ${SOURCE}/README.md readme)
  foreach(unit plebiscan.socket plebiscan@.service)
    file(READ ${SOURCE}/tools/systemd/${unit} text)
    string(REGEX REPLACE "([^\n]+)" "    \\1" shown "${text}")
    string(FIND "${readme}" "    # /etc/systemd/system/${unit}\n${shown}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "README.md does not show tools/systemd/${unit} as it is")
    endif()
  endforeach()

  find_program(LINTIAN lintian)
  if(NOT LINTIAN)
    message("lintian is missing: its findings are not checked")
    return()
  endif()
  execute_process(COMMAND ${LINTIAN} ${package} OUTPUT_VARIABLE findings
                  ERROR_VARIABLE ignored)
  if(NOT findings STREQUAL "")
    message(FATAL_ERROR "lintian finds\n${findings}")
  endif()
  return()
endif()

# Installing it changes the machine, so only one build at a time does it
# (the lock is the script's until it ends).
find_program(DPKG dpkg)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT DPKG OR NOT uid STREQUAL "0")
  message("SKIPPED: installing needs dpkg and root")
  return()
endif()
file(LOCK /tmp/plebiscan-package-test.lock GUARD PROCESS TIMEOUT 600)
execute_process(COMMAND ${DPKG} -s plebiscan RESULT_VARIABLE installed OUTPUT_QUIET ERROR_QUIET)
if(installed EQUAL 0)
  message("SKIPPED: a plebiscan package is installed here already; it is left as it is")
  return()
endif()

# dpkg refuses while apt holds its lock: a few tries.
function(dpkg)
  foreach(try RANGE 30)
    execute_process(COMMAND ${DPKG} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE log
                    ERROR_VARIABLE log)
    if(result EQUAL 0)
      return()
    endif()
    if(NOT log MATCHES "lock")
      message(FATAL_ERROR "dpkg ${ARGN}: ${log}")
    endif()
    execute_process(COMMAND sleep 2)
  endforeach()
  message(FATAL_ERROR "dpkg ${ARGN}: ${log}")
endfunction()

dpkg(-i ${package})
execute_process(COMMAND /usr/bin/plebisc --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
execute_process(COMMAND ${DPKG} -L plebiscan OUTPUT_VARIABLE files)
dpkg(--purge plebiscan)
if(NOT result EQUAL 0 OR NOT version STREQUAL "Plebiscan v1.0b3\n")
  message(FATAL_ERROR "installed plebisc --version: ${result} ${version}")
endif()
if(NOT files MATCHES "\n/usr/bin/pollfile\n")
  message(FATAL_ERROR "dpkg -L plebiscan:\n${files}")
endif()
foreach(path /usr/bin/plebisc /usr/bin/rafile /usr/bin/pollfile /usr/share/doc/plebiscan
        /usr/share/man/man1/plebisc.1.gz)
  if(EXISTS ${path})
    message(FATAL_ERROR "${path} is left after dpkg --purge")
  endif()
endforeach()
execute_process(COMMAND ${DPKG} -s plebiscan RESULT_VARIABLE installed OUTPUT_QUIET ERROR_QUIET)
if(installed EQUAL 0)
  message(FATAL_ERROR "dpkg still knows the package after --purge")
endif()
