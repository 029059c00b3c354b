# Run by "cmake --install" (install(SCRIPT)): copies the factory presets into the
# preset library, Documents/Tarsel/Presets/HalvorinBassAmp, at install time.
# A file already there is the user's and is never replaced.
#
# Input: HALVORIN_PRESET_SOURCE, the folder holding the *.zelp files.
# The Documents folder is found the way the plug-in finds it (cmake/DocumentsFolder.cmake).

include("${CMAKE_CURRENT_LIST_DIR}/DocumentsFolder.cmake")
halvorin_documents_folder(documents)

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
