# SPDX-License-Identifier: MIT
# Fails unless a checked-in file equals what its generating program writes today.
#   cmake -DPROGRAM=<program> -DEXPECTED=<checked-in file> -DOUTPUT=<tmp> -P ...
execute_process(COMMAND ${PROGRAM} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${OUTPUT} RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${EXPECTED} differs from what ${PROGRAM} writes (${OUTPUT}): "
                        "write it again with `${PROGRAM} > ${EXPECTED}`")
endif()
