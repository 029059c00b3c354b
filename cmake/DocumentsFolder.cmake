# halvorin_documents_folder(<out>): the current user's Documents folder, found the way
# the plug-in finds it on Linux: the XDG_DOCUMENTS_DIR line of ~/.config/user-dirs.dirs
# when it names an existing folder, else ~/Documents. HOME is read when this runs.

function(halvorin_documents_folder out)
    set(home "$ENV{HOME}")
    if(home STREQUAL "")
        message(FATAL_ERROR "HOME is not set: cannot find the Documents folder")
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
    set(${out} "${documents}" PARENT_SCOPE)
endfunction()
