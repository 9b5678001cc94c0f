# cpack -G DEB in a configured build directory: the Debian package
# "plebiscan" with the door, the tools, their manual pages and the
# documentation, its dependencies computed from the libraries the programs
# are linked with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plebiscan)
# 1.0b3 in Debian's syntax: the "~" sorts it before the 1.0 release.
set(CPACK_PACKAGE_VERSION 1.0~b3)
set(CPACK_PACKAGE_CONTACT "Plebiscan-Team <plebiscan-team@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "poll door for BBSes of the RemoteAccess family")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Plebiscan is a voting booth door for bulletin board systems of the
RemoteAccess 2.x family and today's Linux BBSes. Callers vote on the
questions of the poll, see the results as counts, percentages and bars,
and enter questions of their own; the sysop configures, browses and packs
the poll.

This package holds the door (plebisc) and the sysop's tools for the BBS's
files (rafile) and for the poll (pollfile), which also writes the results
as display-file bulletins and as a web page.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The manual pages compressed and the package's changelog, as Debian's
# policy wants them, in the package only: cmake --install keeps plain pages.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_files.cmake)
set(CPACK_PLEBISCAN_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR})
include(CPack)
