# What both Linux cross toolchain files share; each sets
# CMAKE_SYSTEM_PROCESSOR and QUADROLL_CROSS_TRIPLE first, and its own
# CMAKE_CROSSCOMPILING_EMULATOR, through which ctest and GoogleTest's
# discovery start every test program.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUADROLL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUADROLL_CROSS_TRIPLE}-g++)

# Headers and libraries from the cross sysroot only; programs (cmake's own
# helpers, nm) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUADROLL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
