#!/usr/bin/env bash
# The page's speed table (docs/web.md): ms per frame at 1280x720, 1920x1080
# and 3840x2160 in headless chromium, the page's loop (the module's call plus
# putImageData) against a wasm memory.copy of the frame plus putImageData,
# and the module alone against that memory.copy; then the page's preview as
# shown, one frame a requestAnimationFrame: frames a second and ms a frame.
#
#   bench/web_speed.sh [--runs N] [--cpu C] [--no-webgl]
#
#   --runs N     runs inside the one browser process (default 5, at least 3)
#   --cpu C      the core node and chromium are pinned to (default: the last one)
#   --no-webgl   leave out the WebGL2 drawer (on a software GL most of the run)
#
# Builds the page first (scripts/build-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
cpu=$(($(nproc --all) - 1))
webgl=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --cpu) cpu=$2; shift 2 ;;
        --no-webgl) webgl=(--no-webgl); shift ;;
        -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "web_speed.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
scripts/build-web.sh >/dev/null
exec taskset -c "$cpu" node bench/web_speed.mjs "${webgl[@]}" build/web build/web-deps/node_modules "$runs"
