# Runs the processor-files test from an install's layout: the test program linked
# into <prefix>/bin and the factory presets in <prefix>/share/HalvorinBassAmp/presets,
# where a processor would find presets to copy into the (scratch) user's library.
# Inputs: TEST_PROGRAM, PRESET_SOURCE, SCRATCH.

file(REMOVE_RECURSE "${SCRATCH}")
set(prefix "${SCRATCH}/prefix")
file(MAKE_DIRECTORY "${prefix}/bin" "${prefix}/share/HalvorinBassAmp/presets")
# a hard link (a symbolic one is followed back to the build tree), or a copy
file(CREATE_LINK "${TEST_PROGRAM}" "${prefix}/bin/halvorin_state_tests" COPY_ON_ERROR)
file(GLOB presets "${PRESET_SOURCE}/*.zelp")
file(COPY ${presets} DESTINATION "${prefix}/share/HalvorinBassAmp/presets")

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HALVORIN_EXPECT_FACTORY_PRESETS=1
            "${prefix}/bin/halvorin_state_tests" --gtest_filter=ProcessorFiles.*
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the processor-files test failed from the install's layout (${result})")
endif()
