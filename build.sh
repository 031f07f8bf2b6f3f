#!/usr/bin/env bash
# One entry point for people and CI.
#   ./build.sh demo [ARGS]   build what is missing, render the demo transition
#   ./build.sh test          build everything and run every test suite
#   ./build.sh release-zip   build the Windows DLLs, then build/quadroll-<version>-windows.zip
#   ./build.sh build         just configure and build the release preset
#   ./build.sh package       build, then the Debian package build/release/quadroll_<version>_<arch>.deb
#   ./build.sh web           the page as a static folder, build/web/ (quadroll.wasm and what it needs)
#   ./build.sh npm           the npm package build/npm/quadroll-<version>.tgz
# Missing Debian packages are installed first (apt-get, as root).
set -euo pipefail
cd "$(dirname "$0")"
# The presets fix no job count; builds and test runs use every core unless
# these say otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }

job=${1:-}
[ $# -gt 0 ] && shift
case "$job" in
    demo)
        scripts/ensure-packages.sh scripts/packages/demo.txt scripts/packages/cli.txt
        scripts/build-release.sh
        exec scripts/demo.sh "$@"
        ;;
    test)
        scripts/ensure-packages.sh scripts/packages/*.txt
        exec scripts/run-tests.sh "$@"
        ;;
    build)
        scripts/ensure-packages.sh scripts/packages/demo.txt scripts/packages/cli.txt
        exec scripts/build-release.sh
        ;;
    release-zip)
        scripts/ensure-packages.sh scripts/packages/win32.txt scripts/packages/win64.txt
        exec scripts/release-zip.sh "$@"
        ;;
    package)
        scripts/ensure-packages.sh scripts/packages/demo.txt scripts/packages/frei0r.txt scripts/packages/package.txt
        scripts/build-release.sh
        cd build/release
        exec cpack -G DEB
        ;;
    web|npm)
        scripts/ensure-packages.sh scripts/packages/web.txt
        # Debian's npm only where no npm came with the installed nodejs.
        command -v npm >/dev/null || scripts/ensure-packages.sh <(echo npm)
        if [ "$job" = web ]; then
            exec scripts/build-web.sh
        fi
        cmake --preset wasm >/dev/null
        cmake --build --preset wasm --target npm_package
        ls build/npm/quadroll-*.tgz
        ;;
    -h|--help|help)
        usage
        ;;
    *)
        usage >&2
        exit 2
        ;;
esac
