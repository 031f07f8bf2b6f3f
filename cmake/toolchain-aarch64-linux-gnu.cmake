# Cross-build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu.
# Used by the linux-aarch64 preset; the result is bin/quadroll.so for
# aarch64, and the tests run under qemu-aarch64 with the cross sysroot as
# its library root, so dlopen and libm are those of aarch64 glibc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUADROLL_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUADROLL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUADROLL_CROSS_TRIPLE}-g++)

# Headers and libraries from the cross sysroot only; programs (cmake's own
# helpers, nm) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUADROLL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and GoogleTest's discovery start every test program through this.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${QUADROLL_CROSS_TRIPLE})
