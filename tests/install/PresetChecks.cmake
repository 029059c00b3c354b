# Checks on installed presets, shared by the install tests (a script includes this).
# Input: PRESET_SOURCE, the folder of the factory presets.

function(expect_same_file actual expected)
    if(NOT EXISTS "${actual}")
        message(FATAL_ERROR "missing: ${actual}")
    endif()
    file(SHA256 "${actual}" actual_hash)
    file(SHA256 "${expected}" expected_hash)
    if(NOT actual_hash STREQUAL expected_hash)
        message(FATAL_ERROR "${actual} differs from ${expected}")
    endif()
endfunction()

# Every factory preset is in the library; the one the user had before is still theirs.
function(expect_factory_presets_beside_users_own library)
    file(GLOB presets "${PRESET_SOURCE}/*.zelp")
    foreach(preset IN LISTS presets)
        get_filename_component(name "${preset}" NAME)
        if(name STREQUAL "Classic Jbass.zelp")
            file(READ "${library}/${name}" kept)
            if(NOT kept STREQUAL "the user's own Classic Jbass")
                message(FATAL_ERROR "the user's ${library}/${name} was replaced")
            endif()
        else()
            expect_same_file("${library}/${name}" "${preset}")
        endif()
    endforeach()
endfunction()
