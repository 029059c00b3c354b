# Run by "cmake --install" (install(SCRIPT)): copies the factory presets into the
# preset library, Documents/Tarsel/Presets/HalvorinBassAmp, at install time.
# A file already there is the user's and is never replaced.
#
# Input: HALVORIN_PRESET_SOURCE, the folder holding the *.zelp files.
# The Documents folder is found the way the plug-in finds it on Linux: the
# XDG_DOCUMENTS_DIR line of ~/.config/user-dirs.dirs when it names an existing
# folder, else ~/Documents.

set(home "$ENV{HOME}")
if(home STREQUAL "")
    message(FATAL_ERROR "HOME is not set: cannot find the Documents folder for the factory presets")
endif()

set(documents "${home}/Documents")
set(user_dirs "${home}/.config/user-dirs.dirs")
if(EXISTS "${user_dirs}")
    file(STRINGS "${user_dirs}" lines REGEX "^[ \t]*XDG_DOCUMENTS_DIR")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^=]*=" "" folder "${line}")
        string(REPLACE "$HOME" "${home}" folder "${folder}")
        string(REGEX REPLACE "^\"+" "" folder "${folder}")
        string(REGEX REPLACE "\"+$" "" folder "${folder}")
        if(IS_DIRECTORY "${folder}")
            set(documents "${folder}")
            break()
        endif()
    endforeach()
endif()

set(library "$ENV{DESTDIR}${documents}/Tarsel/Presets/HalvorinBassAmp")
file(MAKE_DIRECTORY "${library}")

file(GLOB presets "${HALVORIN_PRESET_SOURCE}/*.zelp")
foreach(preset IN LISTS presets)
    get_filename_component(name "${preset}" NAME)
    if(EXISTS "${library}/${name}")
        message(STATUS "Kept (the user's): ${library}/${name}")
    else()
        message(STATUS "Installing: ${library}/${name}")
        file(COPY "${preset}" DESTINATION "${library}")
    endif()
endforeach()
