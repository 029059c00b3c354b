# Run by "cmake --install" (install(SCRIPT)): puts the VST3 and LV2 bundles and the
# application into the current user's folders, ~/.vst3, ~/.lv2 and ~/.local/bin,
# with HOME as it is when the install runs. DESTDIR is honoured by file(INSTALL).
#
# Input: HALVORIN_ARTEFACTS, the build's artefact folder (VST3/, LV2/, Standalone/).

set(home "$ENV{HOME}")
if(NOT home MATCHES "^/")
    message(FATAL_ERROR "HOME is '${home}', not an absolute path: cannot find the user's plug-in folders")
endif()
string(REGEX REPLACE "/+$" "" home "${home}")

file(INSTALL "${HALVORIN_ARTEFACTS}/VST3/HalvorinBassAmp.vst3"
    DESTINATION "${home}/.vst3" USE_SOURCE_PERMISSIONS)
file(INSTALL "${HALVORIN_ARTEFACTS}/LV2/HalvorinBassAmp.lv2"
    DESTINATION "${home}/.lv2" USE_SOURCE_PERMISSIONS)
file(INSTALL "${HALVORIN_ARTEFACTS}/Standalone/HalvorinBassAmp"
    DESTINATION "${home}/.local/bin" USE_SOURCE_PERMISSIONS)
