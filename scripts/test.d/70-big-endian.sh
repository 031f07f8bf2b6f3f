# The renderer on a big-endian processor (s390x, under qemu-s390x): the
# kernel and row-plan tests and the frames against the literal renderer.
set -euo pipefail
cmake -S tests/bigendian -B build/bigendian -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-s390x-linux.cmake" >/dev/null
cmake --build build/bigendian --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
ctest --test-dir build/bigendian --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
