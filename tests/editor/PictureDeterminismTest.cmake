# Runs the picture generator once more and compares its pack with the build's, byte for byte.
# -DGENERATOR=... -DBOLD=... -DREGULAR=... -DEXPECTED=... -DOUTPUT=...
execute_process(COMMAND ${GENERATOR} --bold ${BOLD} --regular ${REGULAR} --pack ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the picture generator failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${OUTPUT} RESULT_VARIABLE different)
file(REMOVE ${OUTPUT})
if(NOT different EQUAL 0)
    message(FATAL_ERROR "two runs of the picture generator wrote different packs")
endif()
