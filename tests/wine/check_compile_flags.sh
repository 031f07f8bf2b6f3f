#!/bin/sh
# Every compile line of the 32-bit build carries the flags that make its
# float and double arithmetic IEEE binary32/binary64 (SSE2, no x87, no
# fused multiply-add) and none that relaxes them.
# Usage: check_compile_flags.sh compile_commands.json
set -eu
commands=$(grep '"command"' "$1")
total=$(echo "$commands" | wc -l)
[ "$total" -gt 0 ] || { echo "FAIL: no compile commands in $1"; exit 1; }
failed=0
for flag in -msse2 -mfpmath=sse -ffp-contract=off; do
    missing=$(echo "$commands" | grep -c -v -- " $flag " || true)
    [ "$missing" -eq 0 ] || { echo "FAIL: $missing of $total compile lines lack $flag"; failed=1; }
done
for flag in -ffast-math -Ofast -funsafe-math-optimizations -march=native -mfpmath=387; do
    found=$(echo "$commands" | grep -c -- " $flag" || true)
    [ "$found" -eq 0 ] || { echo "FAIL: $found compile lines carry $flag"; failed=1; }
done
[ $failed -eq 0 ] && echo "$total compile lines: -msse2 -mfpmath=sse -ffp-contract=off, nothing relaxing"
exit $failed
