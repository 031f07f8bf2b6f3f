# Cross-build for 64-bit Windows with Debian's mingw-w64 (x86-64).
# Used by the win64-release preset; the result is bin/quadroll0r.dll, the
# frei0r plug-in for the 64-bit Windows builds of MLT and its editors.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUADROLL_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
