# Run by CPack in the package's staging directory before packing: the
# manual pages compressed and the changelog added, as Debian's policy
# wants them in a package, and lintian told which of its findings stay.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB pages ${root}/share/man/man1/*.1)
set(changelog ${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog)
file(COPY_FILE ${CPACK_PLEBISCAN_DEBIAN_DIR}/changelog ${changelog})
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${CPACK_PLEBISCAN_DEBIAN_DIR}/lintian-overrides
     ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
foreach(file ${pages} ${changelog})
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
