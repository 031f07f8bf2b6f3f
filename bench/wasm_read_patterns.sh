#!/usr/bin/env bash
# Frames of plain copies read in the patterns of the roll's frames, in
# WebAssembly under node on one core (bench/wasm_read_patterns.c and .mjs;
# figures in docs/web.md): one picture whole, rows in pieces from one and
# from two pictures, a touch of the next row's piece, two rows at a time.
#
#   bench/wasm_read_patterns.sh [--cpu C] [--batches N]
#
#   --cpu C       the core node is pinned to (default: the last one)
#   --batches N   batches of each pattern (default 11)
#
# Builds its module with clang-14 (scripts/packages/web.txt) in a temporary
# folder.
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=$(($(nproc --all) - 1))
batches=11
while [ $# -gt 0 ]; do
    case "$1" in
        --cpu) cpu=$2; shift 2 ;;
        --batches) batches=$2; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "wasm_read_patterns.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
command -v clang-14 >/dev/null || { echo "wasm_read_patterns.sh: needs clang-14 (Debian: clang-14)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
clang-14 --target=wasm32 -O2 -ffp-contract=off -msimd128 -mbulk-memory -nostdlib \
    -Wl,--no-entry -Wl,--import-memory -Wl,--max-memory=268435456 \
    bench/wasm_read_patterns.c -o "$tmp/read_patterns.wasm"
taskset -c "$cpu" node bench/wasm_read_patterns.mjs "$tmp/read_patterns.wasm" "$batches"
