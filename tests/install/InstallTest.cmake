# Installs, packages and runs the built products the way users and packagers do,
# in scratch folders, and checks that hosts find what was installed.
#
#   -DMODE=user        cmake --install into a scratch HOME (and a prefix that must stay empty);
#                      the LV2 found by lilv in ~/.lv2, the VST3 by a folder search in ~/.vst3
#   -DMODE=system      the system layout below a scratch prefix; both plug-ins found there
#                      and loaded without a write to the user's home; the library's first
#                      use (here the renderer's listing) copies the factory presets into it
#   -DMODE=package     cpack -G DEB: the package's contents and declared dependencies
#   -DMODE=standalone  the application's --help, and its refusal without a display
#   -DMODE=render      the same render command twice gives the same bytes; --seed changes them
#
# Other inputs: BUILD_DIR, SCRATCH, PRESET_SOURCE, SYSTEM_DEFAULT (HALVORIN_INSTALL_SYSTEM of
# the build), LV2_CHECK, VST3_CHECK, STANDALONE, RENDER, MANUAL (the typeset user manual;
# empty when the build had no tools for it).

include("${CMAKE_CURRENT_LIST_DIR}/PresetChecks.cmake")

# run(<name> [ENV var=value|--unset=var ...] COMMAND ...): runs a command, keeping its
# exit code, output and errors in <name>_result, <name>_output, <name>_errors.
function(run name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENV;COMMAND")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${arg_ENV} ${arg_COMMAND}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    set(${name}_result "${result}" PARENT_SCOPE)
    set(${name}_output "${output}" PARENT_SCOPE)
    set(${name}_errors "${errors}" PARENT_SCOPE)
endfunction()

function(run_and_expect_success name)
    run(${name} ${ARGN})
    if(NOT ${name}_result EQUAL 0)
        message(FATAL_ERROR "${name} failed (${${name}_result}):\n${${name}_output}\n${${name}_errors}")
    endif()
    set(${name}_output "${${name}_output}" PARENT_SCOPE)
    set(${name}_errors "${${name}_errors}" PARENT_SCOPE)
endfunction()

function(expect_files)
    foreach(file IN LISTS ARGN)
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "missing: ${file}")
        endif()
    endforeach()
endfunction()

function(expect_no_files)
    foreach(file IN LISTS ARGN)
        if(EXISTS "${file}")
            message(FATAL_ERROR "should not exist: ${file}")
        endif()
    endforeach()
endfunction()

function(expect_application_help application)
    run_and_expect_success(help ENV --unset=DISPLAY COMMAND "${application}" --help)
    foreach(text "Usage: HalvorinBassAmp \\[PRESET.zelp\\]" "-h, --help" "Audio/MIDI Settings" "--list-devices" "--audio-system NAME")
        if(NOT help_output MATCHES "${text}")
            message(FATAL_ERROR "${application} --help does not show '${text}':\n${help_output}")
        endif()
    endforeach()
endfunction()

set(library_below_home "Documents/Tarsel/Presets/HalvorinBassAmp")
set(vst3_binary "HalvorinBassAmp.vst3/Contents/x86_64-linux/HalvorinBassAmp.so")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

if(MODE STREQUAL "user")
    set(home "${SCRATCH}/home")
    set(prefix "${SCRATCH}/prefix")
    file(MAKE_DIRECTORY "${home}")
    if(SYSTEM_DEFAULT)
        set(components --component user_plugins)
        run_and_expect_success(presets ENV HOME=${home} COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component factory_presets)
    endif()
    # the prefix is given so that anything wrongly placed below it shows
    run_and_expect_success(install ENV HOME=${home} COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${components})
    expect_files("${home}/.vst3/${vst3_binary}" "${home}/.lv2/HalvorinBassAmp.lv2/manifest.ttl"
                 "${home}/.local/bin/HalvorinBassAmp" "${home}/${library_below_home}/Classic Jbass.zelp")
    expect_no_files("${prefix}")
    if(MANUAL AND NOT SYSTEM_DEFAULT)
        expect_same_file("${home}/Documents/Tarsel/User Manuals/HalvorinBassAmp Manual.pdf" "${MANUAL}")
    endif()

    run_and_expect_success(lv2 ENV HOME=${home} --unset=LV2_PATH HALVORIN_LV2_EXPECTED_FOLDER=${home}/.lv2
        COMMAND "${LV2_CHECK}")
    run_and_expect_success(vst3 ENV HOME=${home} --unset=HALVORIN_VST3_SEARCH_PATH HALVORIN_VST3_EXPECTED_FOLDER=${home}/.vst3
        COMMAND "${VST3_CHECK}" --gtest_filter=InstalledVST3.*)
    expect_application_help("${home}/.local/bin/HalvorinBassAmp")

elseif(MODE STREQUAL "system")
    set(home "${SCRATCH}/home")
    set(prefix "${SCRATCH}/prefix")
    file(WRITE "${home}/${library_below_home}/Classic Jbass.zelp" "the user's own Classic Jbass")
    if(NOT SYSTEM_DEFAULT)
        set(components --component system)
    endif()
    run_and_expect_success(install ENV HOME=${home} COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${components})
    file(GLOB presets RELATIVE "${PRESET_SOURCE}" "${PRESET_SOURCE}/*.zelp")
    foreach(preset IN LISTS presets)
        expect_same_file("${prefix}/share/HalvorinBassAmp/presets/${preset}" "${PRESET_SOURCE}/${preset}")
    endforeach()
    expect_files("${prefix}/lib/vst3/${vst3_binary}" "${prefix}/lib/lv2/HalvorinBassAmp.lv2/manifest.ttl"
                 "${prefix}/bin/HalvorinBassAmp")
    if(MANUAL)
        expect_same_file("${prefix}/share/doc/HalvorinBassAmp/HalvorinBassAmp Manual.pdf" "${MANUAL}")
    endif()
    # a system install writes nothing into the home of whoever runs it
    expect_no_files("${home}/.vst3" "${home}/.lv2" "${home}/.local" "${home}/${library_below_home}/Clean DI.zelp")

    # hosts that load the plug-in (as every scan does) write nothing into the user's home
    run_and_expect_success(lv2 ENV HOME=${home} LV2_PATH=${prefix}/lib/lv2 HALVORIN_LV2_EXPECTED_FOLDER=${prefix}/lib/lv2
        COMMAND "${LV2_CHECK}")
    set(other_home "${SCRATCH}/other-home")
    file(MAKE_DIRECTORY "${other_home}")
    run_and_expect_success(vst3 ENV HOME=${other_home} HALVORIN_VST3_SEARCH_PATH=${prefix}/lib/vst3
        HALVORIN_VST3_EXPECTED_FOLDER=${prefix}/lib/vst3 COMMAND "${VST3_CHECK}" --gtest_filter=InstalledVST3.*)
    expect_no_files("${home}/${library_below_home}/Clean DI.zelp" "${other_home}/Documents")

    # the library's first use offers the factory presets, never over the user's own:
    # here the renderer's listing, run from the install's bin folder (a link to the
    # built one, which the system layout does not install)
    file(CREATE_LINK "${RENDER}" "${prefix}/bin/halvorin-render" COPY_ON_ERROR)
    run_and_expect_success(list ENV HOME=${home} COMMAND "${prefix}/bin/halvorin-render" --list-presets)
    expect_factory_presets_beside_users_own("${home}/${library_below_home}")
    expect_application_help("${prefix}/bin/HalvorinBassAmp")

elseif(MODE STREQUAL "package")
    run_and_expect_success(cpack COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${SCRATCH}")
    file(GLOB packages "${SCRATCH}/*.deb")
    list(LENGTH packages count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "expected one package in ${SCRATCH}, found: ${packages}")
    endif()
    run_and_expect_success(contents COMMAND dpkg-deb --contents "${packages}")
    run_and_expect_success(fields COMMAND dpkg-deb --field "${packages}" Package Version Architecture Depends Recommends)
    message("${packages}\n${fields_output}\n${contents_output}")

    set(expected_paths "./usr/lib/vst3/${vst3_binary}" "./usr/lib/lv2/HalvorinBassAmp.lv2/manifest.ttl"
                       "./usr/bin/HalvorinBassAmp" "./usr/share/HalvorinBassAmp/presets/Classic Jbass.zelp")
    if(MANUAL)
        list(APPEND expected_paths "./usr/share/doc/HalvorinBassAmp/HalvorinBassAmp Manual.pdf")
    endif()
    foreach(path IN LISTS expected_paths)
        string(FIND "${contents_output}" " ${path}\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the package lacks ${path}")
        endif()
    endforeach()
    string(REGEX MATCHALL " \\./[^\n]*" paths "${contents_output}")
    foreach(path IN LISTS paths)
        if(NOT path MATCHES "^ \\./(usr/.*)?$")
            message(FATAL_ERROR "the package installs outside /usr: ${path}")
        endif()
    endforeach()
    foreach(dependency libc6 libstdc\\+\\+6 libfftw3-double3 libasound2 libx11-6 libfreetype6 libxext6 libxrandr2
                       libxinerama1 libxcursor1 libfontconfig1)
        if(NOT fields_output MATCHES "Depends:.*[ ,]${dependency}[ ,(\n]")
            message(FATAL_ERROR "the package does not declare ${dependency}:\n${fields_output}")
        endif()
    endforeach()
    # the application opens libjack at run time when it is there: recommended, not required
    if(NOT fields_output MATCHES "Recommends:[^\n]*libjack" OR fields_output MATCHES "Depends:[^\n]*libjack")
        message(FATAL_ERROR "the package should recommend the JACK library, not depend on it:\n${fields_output}")
    endif()

elseif(MODE STREQUAL "standalone")
    expect_application_help("${STANDALONE}")

    set(refusals "DISPLAY=:987;cannot open the X display ':987'")
    if(NOT EXISTS "/tmp/.X11-unix/X0") # unset, the framework tries :0
        list(APPEND refusals "--unset=DISPLAY;no X display \\(DISPLAY is not set")
    endif()
    list(LENGTH refusals count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
        list(GET refusals ${i} environment)
        math(EXPR j "${i} + 1")
        list(GET refusals ${j} expected)
        run(window ENV ${environment} COMMAND "${STANDALONE}")
        if(window_result EQUAL 0 OR NOT window_output STREQUAL ""
           OR NOT window_errors MATCHES "^HalvorinBassAmp: ${expected}[^\n]*\n$")
            message(FATAL_ERROR "with ${environment}: exit code ${window_result}, output '${window_output}', "
                                "errors '${window_errors}'; expected one line on errors and a non-zero exit code")
        endif()
    endforeach()

    run(bad ENV --unset=DISPLAY COMMAND "${STANDALONE}" --bogus)
    if(NOT bad_result EQUAL 2 OR NOT bad_errors MATCHES "^HalvorinBassAmp: unexpected argument '--bogus'[^\n]*\n$")
        message(FATAL_ERROR "--bogus: exit code ${bad_result}, errors '${bad_errors}'")
    endif()

elseif(MODE STREQUAL "render")
    # two processes, so every buffer lands at other addresses
    foreach(name first second)
        run_and_expect_success(${name} COMMAND "${RENDER}" -o "${SCRATCH}/${name}.wav")
    endforeach()
    run_and_expect_success(seeded COMMAND "${RENDER}" --seed 2 -o "${SCRATCH}/seeded.wav")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/first.wav" "${SCRATCH}/second.wav"
        RESULT_VARIABLE same)
    if(NOT same EQUAL 0)
        message(FATAL_ERROR "two runs of the same render command wrote different files")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SCRATCH}/first.wav" "${SCRATCH}/seeded.wav"
        RESULT_VARIABLE same)
    if(same EQUAL 0)
        message(FATAL_ERROR "--seed 2 wrote the same file as the default seed")
    endif()

else()
    message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
