# Cross-build for 32-bit Windows with Debian's mingw-w64 (i686).
# Used by the win32-release preset; the result is bin/quadroll.dll.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUADROLL_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
