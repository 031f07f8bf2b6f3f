# Cross-build for 64-bit IBM Z (s390x), a big-endian processor, with
# Debian's cross compiler; programs are linked statically and run under
# qemu-s390x, so they need no s390x system besides.
# Used by tests/bigendian/ (the big-endian test stage).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QUADROLL_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross-common.cmake)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
