# Runs the factory-preset install rule against scratch home folders and checks
# that every preset arrives and that a user's file of the same name survives.
# Inputs: BUILD_DIR (configured build tree), PRESET_SOURCE, SCRATCH.

function(install_presets home)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env HOME=${home}
                ${CMAKE_COMMAND} --install ${BUILD_DIR} --component factory_presets
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "install failed (${result}):\n${output}\n${errors}")
    endif()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/../install/PresetChecks.cmake")

file(REMOVE_RECURSE "${SCRATCH}")
file(GLOB presets "${PRESET_SOURCE}/*.zelp")
list(LENGTH presets count)
if(count LESS 8)
    message(FATAL_ERROR "expected at least eight factory presets in ${PRESET_SOURCE}, found ${count}")
endif()

# 1. A home whose XDG settings name another Documents folder, holding a user's
#    own "Classic Jbass.zelp".
set(home "${SCRATCH}/xdg")
set(library "${home}/Papers/Tarsel/Presets/HalvorinBassAmp")
file(MAKE_DIRECTORY "${home}/Papers" "${home}/.config")
file(WRITE "${home}/.config/user-dirs.dirs"
     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n")
file(WRITE "${library}/Classic Jbass.zelp" "the user's own Classic Jbass")
install_presets("${home}")
install_presets("${home}") # a second install changes nothing either

expect_factory_presets_beside_users_own("${library}")
if(EXISTS "${home}/Documents")
    message(FATAL_ERROR "installed into ~/Documents although XDG names ~/Papers")
endif()

# 2. A home without XDG settings: ~/Documents, created on demand.
set(home "${SCRATCH}/plain")
file(MAKE_DIRECTORY "${home}")
install_presets("${home}")
foreach(preset IN LISTS presets)
    get_filename_component(name "${preset}" NAME)
    expect_same_file("${home}/Documents/Tarsel/Presets/HalvorinBassAmp/${name}" "${preset}")
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
