# Run at build time (cmake -P): the Markdown manual to PDF through pandoc's ms output
# and groff's PDF device. Inputs: PANDOC, GROFF, SOURCE (manual.md), WORK (a folder
# for the intermediate file), OUTPUT (the PDF).

file(MAKE_DIRECTORY "${WORK}")
set(roff "${WORK}/manual.ms")
execute_process(COMMAND "${PANDOC}" --standalone --from markdown --to ms --output "${roff}" "${SOURCE}"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "pandoc could not convert ${SOURCE}: ${errors}")
endif()

# -k reads the UTF-8 text through preconv; -t lays out tables through tbl; A4 paper
# -rHY=0: no hyphenation, so an option such as --list-presets is never split at a line end
execute_process(COMMAND "${GROFF}" -k -t -ms -rHY=0 -Tpdf -dpaper=a4 -P-pa4 "${roff}"
    OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "groff could not typeset the manual: ${errors}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
