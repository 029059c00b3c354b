# Install rules for the plug-in bundles, the application and the factory presets,
# in two layouts:
#
#   user (default)    cmake --install build/release
#                     ~/.vst3, ~/.lv2, ~/.local/bin and the preset library in the
#                     Documents folder; HOME is read when the install runs.
#   system            -DHALVORIN_INSTALL_SYSTEM=ON, for packagers (and cpack)
#                     <prefix>/lib/vst3, <prefix>/lib/lv2, <prefix>/bin and the factory
#                     presets in <prefix>/share/HalvorinBassAmp/presets, which the
#                     plug-in copies into each user's library when it first runs.
#
# Both layouts are in every build tree as components ("user_plugins" with
# "factory_presets", and "system"); the option picks the one a plain
# "cmake --install" runs. The other stays reachable with --component, which is how
# the tests exercise both layouts on one build and how cpack takes the system one.

option(HALVORIN_INSTALL_SYSTEM
    "cmake --install lays out a system install below CMAKE_INSTALL_PREFIX instead of the current user's folders" OFF)

# The factory presets below the prefix of a system install; the plug-in looks for
# them at the same place relative to its own binary.
set(HALVORIN_SHARED_PRESET_DIR "share/HalvorinBassAmp/presets")

# Sets user_only and system_only in the caller: EXCLUDE_FROM_ALL for the layout a plain
# "cmake --install" does not run, empty for the one it runs.
macro(halvorin_install_layout)
    if(HALVORIN_INSTALL_SYSTEM)
        set(user_only EXCLUDE_FROM_ALL)
        set(system_only "")
    else()
        set(user_only "")
        set(system_only EXCLUDE_FROM_ALL)
    endif()
endmacro()

function(halvorin_install_rules)
    set(artefacts "${CMAKE_CURRENT_BINARY_DIR}/HalvorinBassAmp_artefacts/${CMAKE_BUILD_TYPE}")
    set(presets "${PROJECT_SOURCE_DIR}/resources/presets")
    halvorin_install_layout()

    # An install(DESTINATION) path is fixed when CMake configures, and a path that
    # is not absolute then (such as one made of $ENV{HOME}) lands below the prefix.
    # A script run by the install finds HOME at that moment instead.
    install(CODE "set(HALVORIN_ARTEFACTS \"${artefacts}\")" COMPONENT user_plugins ${user_only})
    install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/InstallUserPlugins.cmake" COMPONENT user_plugins ${user_only})

    # A preset the user already has under the same name stays untouched.
    install(CODE "set(HALVORIN_PRESET_SOURCE \"${presets}\")" COMPONENT factory_presets ${user_only})
    install(SCRIPT "${PROJECT_SOURCE_DIR}/cmake/InstallFactoryPresets.cmake" COMPONENT factory_presets ${user_only})

    # Hosts search lib/vst3 and lib/lv2 below /usr and /usr/local (not the
    # multiarch library folder), so the paths are spelt out here.
    install(DIRECTORY "${artefacts}/VST3/HalvorinBassAmp.vst3" DESTINATION lib/vst3
        USE_SOURCE_PERMISSIONS COMPONENT system ${system_only})
    install(DIRECTORY "${artefacts}/LV2/HalvorinBassAmp.lv2" DESTINATION lib/lv2
        USE_SOURCE_PERMISSIONS COMPONENT system ${system_only})
    install(PROGRAMS "${artefacts}/Standalone/HalvorinBassAmp" DESTINATION bin
        COMPONENT system ${system_only})
    install(DIRECTORY "${presets}/" DESTINATION "${HALVORIN_SHARED_PRESET_DIR}"
        COMPONENT system ${system_only} FILES_MATCHING PATTERN "*.zelp")
endfunction()
