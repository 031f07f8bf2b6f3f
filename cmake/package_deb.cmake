# The Debian package of everything the install rules put in place:
#   cd build/release && cpack -G DEB   ->   quadroll_<version>_<arch>.deb
# It installs under /usr; the files land where their hosts look (see the
# install rules beside each target). Depends come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quadroll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR quadroll)
set(CPACK_PACKAGE_CONTACT "quadroll developers <quadroll@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-piece roll video transition for MLT, Kdenlive, GStreamer and OBS Studio")
set(CPACK_PACKAGE_DESCRIPTION "The four-piece roll splits the picture into quarters and rolls them away
one after another, like sheets of paper curling onto a cylinder. This
package holds the plug-in module (quadroll.so) with its host program
quadroll, the frei0r mixer quadroll0r.so (MLT's frei0r.quadroll0r,
GStreamer's frei0r-mixer-four-piece-roll), the frei0r filter
quadroll0r_stack.so for ffmpeg's frei0r filter, the GStreamer element
quadrollmix, the Python module quadroll for Debian's python3, the Kdenlive
composition's descriptor, the OBS Studio scene transition quadroll-obs.so
and the header for people who write hosts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, melt")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "kdenlive, gstreamer1.0-plugins-bad, obs-studio")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Debian's copyright file, in its machine-readable form, around LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" license_text "${license_text}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: quadroll\n\n"
  "Files: *\n"
  "Copyright: 2026 the quadroll developers\n"
  "License: Expat\n ${license_text}")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Only what the install rules name. The one maintainer script CPack adds
# (ldconfig, since modules sit under /usr/lib) writes no file of its own, so
# removing the package removes every file it brought.
include(CPack)
