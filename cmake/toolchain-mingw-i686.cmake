# Cross-build for 32-bit Windows with Debian's mingw-w64 (i686, win32 thread
# model: the module starts no threads, so it needs no winpthread).
# Used by the win32-release preset; the result is bin/quadroll.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUADROLL_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUADROLL_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${QUADROLL_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${QUADROLL_MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw-w64 sysroot only; programs
# (cmake's own helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUADROLL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime is linked in, so the DLL and the test programs
# need nothing beside Windows' system DLLs.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
