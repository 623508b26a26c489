# SPDX-License-Identifier: MIT
# Creates the Wine prefix the test programs run in, once: later runs find it
# ready. Run as:
#   cmake -DWINE=<wine loader> -DPREFIX=<folder> -P create_wine_prefix.cmake
# with WINEPREFIX=<folder> in the environment.
set(ready_stamp ${PREFIX}/corvale-prefix-ready)
if(EXISTS ${ready_stamp})
    return()
endif()

get_filename_component(wine_folder ${WINE} DIRECTORY)
find_program(WINESERVER NAMES wineserver64 wineserver HINTS ${wine_folder} REQUIRED)

# No Mono or Gecko installers: console test programs need neither.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
execute_process(COMMAND ${WINE} wineboot --init RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wineboot failed (${status}) for ${PREFIX}")
endif()
# wineboot returns before the prefix is written out: wait for the server.
execute_process(COMMAND ${WINESERVER} -w)
file(TOUCH ${ready_stamp})
