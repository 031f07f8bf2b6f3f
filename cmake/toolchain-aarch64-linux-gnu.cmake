# Cross-build for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu.
# Used by the linux-aarch64 preset; the result is bin/quadroll.so for
# aarch64, and the tests run under qemu-aarch64 with the cross sysroot as
# its library root, so dlopen and libm are those of aarch64 glibc.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUADROLL_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${QUADROLL_CROSS_TRIPLE})
