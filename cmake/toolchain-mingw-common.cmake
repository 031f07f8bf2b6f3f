# What both mingw-w64 toolchain files share; each sets CMAKE_SYSTEM_PROCESSOR
# and QUADROLL_MINGW_PREFIX first. The win32 thread model: nothing here
# starts threads, so nothing needs winpthread.
set(CMAKE_SYSTEM_NAME Windows)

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

# The compiler's own runtime is linked in, so the DLLs and the test programs
# need nothing beside Windows' system DLLs.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
