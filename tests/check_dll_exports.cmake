# SPDX-License-Identifier: MIT
# Fails unless the DLL exports exactly the expected functions, by their plain
# names (a decorated name such as _parse_vb or parse_vb@4 is another name),
# nothing by ordinal alone, and imports only from the allowed system DLLs.
# Run as:
#   cmake -DLIBRARY=<dll> -DOBJDUMP=<objdump> -DEXPECTED="a;b" -DALLOWED_IMPORTS="x.dll;y.dll"
#         -P check_dll_exports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${OBJDUMP} -p ${LIBRARY}
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p failed on ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
set(address_count "")
set(imported "")
set(in_name_table FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(in_name_table TRUE)
    elseif(in_name_table AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
        list(APPEND exported "${CMAKE_MATCH_1}")
    elseif(in_name_table)
        set(in_name_table FALSE)
    endif()
    # Listed twice: first the number of entries ("Number in:"), then its address.
    if(address_count STREQUAL "" AND line MATCHES "^\tExport Address Table[ \t]+([0-9a-fA-F]+)$")
        math(EXPR address_count "0x${CMAKE_MATCH_1}")
    endif()
    if(line MATCHES "^\tDLL Name: (.+)$")
        list(APPEND imported "${CMAKE_MATCH_1}")
    endif()
endforeach()

set(problems "")
list(SORT exported)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT exported STREQUAL expected)
    string(APPEND problems "exported: ${exported}\nexpected: ${expected}\n")
endif()
list(LENGTH exported name_count)
if(address_count STREQUAL "")
    string(APPEND problems "no export table\n")
elseif(NOT address_count EQUAL name_count)
    string(APPEND problems "${address_count} exported addresses but ${name_count} exported names\n")
endif()

string(TOLOWER "${ALLOWED_IMPORTS}" allowed)
foreach(dll IN LISTS imported)
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower IN_LIST allowed)
        string(APPEND problems "imports from ${dll}; allowed: ${ALLOWED_IMPORTS}\n")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "${LIBRARY}:\n${problems}")
endif()
message(STATUS "exports: ${exported}; imports from: ${imported}")
