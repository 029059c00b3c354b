# Every source file of ours, in every target, is compiled with the one warning list
# (and with -Werror when HALVORIN_WARNINGS_AS_ERRORS is on, as scripts/test.sh builds
# for CI), read from the build's compile_commands.json. A new target that forgets
# halvorin_warnings, or a file given a list of its own, fails here.
#
# Inputs: COMPILE_COMMANDS, SOURCE_DIR, BINARY_DIR, FLAGS (the list, ;-separated).

cmake_minimum_required(VERSION 3.22)

file(READ "${COMPILE_COMMANDS}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(checked 0)
set(problems "")
foreach(i RANGE 0 ${last})
    string(JSON file GET "${commands}" ${i} file)
    string(JSON command GET "${commands}" ${i} command)
    # our sources: below the source folder, outside the build folder
    string(FIND "${file}" "${SOURCE_DIR}/" in_sources)
    string(FIND "${file}" "${BINARY_DIR}/" in_build)
    if(NOT in_sources EQUAL 0 OR in_build EQUAL 0 OR NOT file MATCHES "\\.(c|cc|cpp)$")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    separate_arguments(arguments UNIX_COMMAND "${command}")
    foreach(flag IN LISTS FLAGS)
        if(NOT flag IN_LIST arguments)
            string(APPEND problems "\n  ${file}: no ${flag}")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "no source of ours in ${COMPILE_COMMANDS}")
endif()
if(problems)
    message(FATAL_ERROR "compiled without the warning list:${problems}")
endif()
message(STATUS "${checked} source files compiled with: ${FLAGS}")
