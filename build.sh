#!/usr/bin/env bash
# One entry point for people and CI.
#   ./build.sh demo [ARGS]   build what is missing, render the demo transition
#   ./build.sh test          build everything and run every test suite
#   ./build.sh build         just configure and build the release preset
# Missing Debian packages are installed first (apt-get, as root).
set -euo pipefail
cd "$(dirname "$0")"

usage() { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; }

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
    -h|--help|help)
        usage
        ;;
    *)
        usage >&2
        exit 2
        ;;
esac
