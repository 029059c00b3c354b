# "cpack -G DEB" in a build tree: a Debian package of the system install (the
# "system" component of cmake/HalvorinInstall.cmake) below /usr, whatever layout a
# plain "cmake --install" of this tree uses. The user layout never runs under
# cpack: it would write into the home folder of whoever builds the package.

set(CPACK_PACKAGE_NAME "halvorin-bass-amp")
set(CPACK_PACKAGE_VENDOR "Tarsel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bass amplifier and speaker-cabinet simulator (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Halvorin Bass Amp models a bass rig: noise gate, three amplifier \
models, a seven-band graphic equaliser, two microphoned speaker cabinets, user impulse responses \
and a limiter. The package holds the VST3 and LV2 plug-ins, the standalone application and the \
factory presets, which the plug-in copies into each user's preset library when it first runs.")
set(CPACK_PACKAGE_CONTACT "Tarsel <support@tarsel.example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};system;/")
set(CPACK_GENERATOR "DEB")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarsel.example.com")
# dpkg-shlibdeps finds the libraries the binaries link (C and C++ runtimes, FFTW,
# ALSA, X11, freetype); the framework opens the other X libraries and fontconfig
# at run time, which no tool can see, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxext6, libxrandr2, libxinerama1, libxcursor1, libxcomposite1, libfontconfig1")
# the application plays through JACK when its library is there (it is opened at run
# time) and through ALSA without it, so JACK is recommended, never required
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")

include(CPack)
