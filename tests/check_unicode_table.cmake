# SPDX-License-Identifier: MIT
# Fails unless the checked-in bitmap equals what its generator writes today.
#   cmake -DPYTHON=<python3> -DGENERATOR=<script> -DTABLE=<file> -DOUTPUT=<tmp> -P ...
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${TABLE} ${OUTPUT} RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${TABLE} differs from the generator's output ${OUTPUT}: regenerate it")
endif()
