#!/usr/bin/env bash
# Configures and builds the native release preset, saying what it does: one
# line per part as it is built (the whole log goes to build/release.log and
# is shown when the build fails). Configuring again is cheap and picks up
# folders that joined the tree since the last run.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/release.log
say() { echo "build: $*" >&2; }
say "configuring the release build in build/release"
if ! cmake --preset release >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
say "building with ${CMAKE_BUILD_PARALLEL_LEVEL:-all} jobs (the first build takes a minute or so; log: $log)"
set +e
cmake --build --preset release 2>&1 | tee -a "$log" | { grep --line-buffered -E '^\[ *[0-9]+%\] Built target' || true; } >&2
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    say "the build failed; its log:"
    tail -n 60 "$log" >&2
    exit "$status"
fi
say "done: build/release/bin"
