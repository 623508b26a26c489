# SPDX-License-Identifier: MIT
# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    # Each Debian package's description opens with a synopsis line of its
    # own (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION): the project's summary is not
    # put in front of it.
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
# An archive is unpacked under any prefix: its pkg-config file finds the
# prefix from its own folder (cmake/CorvaleInstallPkgConfig.cmake.in). The
# packages installed under /usr name it plainly.
if(CPACK_GENERATOR MATCHES "^(TGZ|TBZ2|TXZ|TZST|ZIP|7Z|STGZ)$")
    set(ENV{CORVALE_RELOCATABLE_PKGCONFIG} 1)
else()
    unset(ENV{CORVALE_RELOCATABLE_PKGCONFIG})
endif()
