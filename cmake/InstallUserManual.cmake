# Run by "cmake --install" (install(SCRIPT)): copies the user manual into
# Documents/Tarsel/User Manuals, where the plug-in's "User Manual" entry opens it.
# A newer build's manual replaces the old one. DESTDIR is honoured.
#
# Input: HALVORIN_MANUAL, the typeset PDF.

include("${CMAKE_CURRENT_LIST_DIR}/DocumentsFolder.cmake")
halvorin_documents_folder(documents)
file(INSTALL "${HALVORIN_MANUAL}" DESTINATION "$ENV{DESTDIR}${documents}/Tarsel/User Manuals")
