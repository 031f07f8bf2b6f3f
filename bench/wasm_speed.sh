#!/usr/bin/env bash
# quadroll.wasm's frame against a WebAssembly memory.copy of the frame, under
# node on one core, and optionally one build against another in the same
# process (bench/wasm_speed.mjs; figures in docs/web.md).
#
#   bench/wasm_speed.sh [--cpu C] [--wasm FILE] [--other FILE] [--batches N] [--style S] [--sizes WxH,...]
#
#   --cpu C       the core node is pinned to (default: the last one)
#   --wasm FILE   the module (default build/wasm/bin/quadroll.wasm, which
#                 needs `cmake --preset wasm && cmake --build --preset wasm`)
#   the rest as bench/wasm_speed.mjs takes them
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=$(($(nproc --all) - 1))
wasm=build/wasm/bin/quadroll.wasm
rest=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cpu) cpu=$2; shift 2 ;;
        --wasm) wasm=$2; shift 2 ;;
        --other|--batches|--style|--sizes) rest+=("$1" "$2"); shift 2 ;;
        -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "wasm_speed.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
[ -f "$wasm" ] || { echo "wasm_speed.sh: no module at $wasm" >&2; exit 1; }
exec taskset -c "$cpu" node bench/wasm_speed.mjs "${rest[@]}" "$wasm"
