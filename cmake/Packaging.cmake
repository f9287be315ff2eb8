# A Debian package of what `cmake --install` installs: `cpack` in the build
# folder (or `cmake --build build --target package`) writes tembrix_<version>_<arch>.deb.
# Its dependencies are the packages of the shared libraries the programs link
# (found by dpkg-shlibdeps) and what they need at run time that no library
# pulls in: Chinese glyphs, Qt's Chinese texts, Qt on Wayland, the voices,
# OpenCC's dictionaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tembrix)
set(CPACK_PACKAGE_VENDOR Tembrix)
set(CPACK_PACKAGE_CONTACT "Tembrix <tembrix@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese text to speech: audio files and audiobooks")
set(CPACK_PACKAGE_DESCRIPTION "Tembrix reads Chinese text aloud and saves it as WAV, MP3, Opus, Ogg Vorbis or
FLAC files, whole or cut by length or by chapter, with a playlist. tembrix-cli
converts books from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n, qt6-wayland, espeak-ng-data, libopencc-data")
# The package's copyright file, as Debian has it in share/doc/<package>/: it
# names the licences of the runtime of natural voices installed with the
# programs (cmake/NeuralRuntime.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tembrix)
include(CPack)
