#!/usr/bin/env bash
# Instructions a frame of quadroll.wasm under node, counted by valgrind's
# callgrind: the frames of a whole transition (the built-in pictures) drawn
# twice, less the same run drawing none (start-up, the pictures). Counts
# do not depend on the machine's load, unlike times. V8 compiles every
# function with its optimising tier at once (no baseline tier, no tier-up),
# so a count does not depend on when the tier-up lands either.
#
#   bench/wasm_instructions.sh [--wasm FILE] [--style horizontal|vertical]
#
#   --wasm FILE   the module (default build/wasm/bin/quadroll.wasm, which
#                 needs `cmake --preset wasm && cmake --build --preset wasm`)
#   --style S     the roll's style (default horizontal)
#
# Prints one line a size: 1280x720 (60 frames), 1920x1080 (40), 3840x2160
# (16). Takes a few minutes (callgrind runs node about 50 times slower).
set -euo pipefail
cd "$(dirname "$0")/.."
wasm=build/wasm/bin/quadroll.wasm
style=horizontal
while [ $# -gt 0 ]; do
    case "$1" in
        --wasm) wasm=$2; shift 2 ;;
        --style) style=$2; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "wasm_instructions.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -f "$wasm" ] || { echo "wasm_instructions.sh: no module at $wasm" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "wasm_instructions.sh: needs valgrind (Debian: valgrind)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
count() {  # width height frames repeats -> instructions of the whole run
    valgrind --tool=callgrind --callgrind-out-file="$tmp/out" \
        node --single-threaded --no-liftoff --no-wasm-tier-up bench/wasm_frames.mjs "$wasm" "$@" "$style" \
        >/dev/null 2>"$tmp/log" || { cat "$tmp/log" >&2; exit 1; }
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$tmp/log"
}
for size in "1280 720 60" "1920 1080 40" "3840 2160 16"; do
    read -r width height frames <<<"$size"
    base=$(count "$width" "$height" "$frames" 0)
    drawn=$(count "$width" "$height" "$frames" 2)
    echo "${width}x${height} $style: $(( (drawn - base) / (2 * frames) )) instructions a frame"
done
