# Lists the dynamic symbols each plug-in binary defines. A host finds a plug-in by
# its entry points alone; anything else a binary exports can bind to another build
# loaded in the same host. The standard library's template instantiations and
# type information are exported by the C++ runtime's own rules and are allowed.
#
#   cmake -DNM=nm -DBINARIES="a.so|GetPluginFactory,ModuleEntry;b.so|lv2_descriptor" -P ExportedSymbolsTest.cmake
cmake_minimum_required(VERSION 3.22)

set(failures 0)
foreach(entry IN LISTS BINARIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 binary)
    set(entryPoints "")
    list(LENGTH parts partCount)
    if(partCount GREATER 1)
        list(GET parts 1 entryPointText)
        string(REPLACE "," ";" entryPoints "${entryPointText}")
    endif()

    if(NOT EXISTS "${binary}")
        message(SEND_ERROR "no binary at ${binary}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()
    execute_process(COMMAND "${NM}" -D --defined-only "${binary}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "${NM} failed on ${binary}: ${errors}")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()

    string(REPLACE "\n" ";" lines "${listing}")
    set(found "")
    set(unexpected "")
    foreach(line IN LISTS lines)
        # "<address> <type> <name>[@version]"
        if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ([^@ ]+)")
            continue()
        endif()
        set(name "${CMAKE_MATCH_1}")
        list(FIND entryPoints "${name}" entryIndex)
        if(NOT entryIndex EQUAL -1)
            list(APPEND found "${name}")
        # std:: and __gnu_cxx:: names, their type information, vtables and local statics
        elseif(name MATCHES "^_ZZ?(T[ISV])?N?K?(St|9__gnu_cxx)")
        else()
            list(APPEND unexpected "${name}")
        endif()
    endforeach()

    foreach(name IN LISTS entryPoints)
        list(FIND found "${name}" foundIndex)
        if(foundIndex EQUAL -1)
            message(SEND_ERROR "${binary} does not export its entry point ${name}")
            math(EXPR failures "${failures} + 1")
        endif()
    endforeach()
    list(LENGTH unexpected unexpectedCount)
    if(unexpectedCount GREATER 0)
        list(SUBLIST unexpected 0 20 shown)
        string(REPLACE ";" "\n  " shown "${shown}")
        message(SEND_ERROR "${binary} exports ${unexpectedCount} symbols besides its entry points, e.g.\n  ${shown}")
        math(EXPR failures "${failures} + 1")
    else()
        message(STATUS "${binary}: entry points only (${found})")
    endif()
endforeach()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} binaries export more than their entry points")
endif()
