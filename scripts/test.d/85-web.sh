# The module as WebAssembly, its npm package and the page: quadroll.wasm
# under node against the Linux module that the release stage built, the
# package installed from its tarball, and the page in headless chromium
# (served on 127.0.0.1 by the test), its frames and exports read back.
# needs: 10-release
set -euo pipefail
[ -x build/release/tests/wasm/module_frames ] || { echo "the release stage has not built module_frames" >&2; exit 1; }
command -v npm >/dev/null || scripts/ensure-packages.sh <(echo npm)   # see scripts/packages/web.txt
scripts/build-web.sh
ctest --preset wasm
