# The 32-bit Windows DLL: cross-build with mingw-w64, read it from outside,
# and run it under Wine (code page 950) against the literal renderer and the
# Linux module that the release stage built.
# needs: 10-release
set -euo pipefail
if ! locale -a 2>/dev/null | grep -qix 'zh_TW\.big5'; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "locale zh_TW.big5 is missing; as root: localedef -i zh_TW -f BIG5 zh_TW.BIG5" >&2
        exit 1
    fi
    localedef -i zh_TW -f BIG5 zh_TW.BIG5
fi
[ -x build/release/tests/wine/linux_parity ] || { echo "the release stage has not built linux_parity" >&2; exit 1; }
cmake --preset win32-release >/dev/null
cmake --build --preset win32-release
ctest --preset win32-release
