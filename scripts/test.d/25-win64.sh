# The 64-bit Windows frei0r DLL: cross-build with mingw-w64, read it from
# outside, drive it under 64-bit Wine with a frei0r host of our own, and
# compare its frames with the Linux plug-in that the release stage built.
# needs: 10-release 20-win32
set -euo pipefail
[ -x build/release/tests/wine64/f0r_parity ] || { echo "the release stage has not built f0r_parity" >&2; exit 1; }
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release
ctest --preset win64-release
