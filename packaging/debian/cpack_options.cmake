# SPDX-License-Identifier: MIT
# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
    # Each Debian package's description opens with a synopsis line of its
    # own (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION): the project's summary is not
    # put in front of it.
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
