#!/bin/sh
# The module's machine code holds no fused multiply-add or -subtract, scalar
# or vector: GCC fuses a*b+c by default on Arm, and a fused result rounds
# once where the renderer rounds twice. Usage: check_unfused.sh OBJDUMP MODULE
set -eu
objdump=$1
module=$2
fused=$("$objdump" -d "$module" | grep -E '[[:space:]](fn?madd|fn?msub|fmla|fmls)[[:space:]]' || true)
if [ -n "$fused" ]; then
    echo "FAIL: $module holds $(echo "$fused" | wc -l) fused instructions:" >&2
    echo "$fused" | head -20 >&2
    exit 1
fi
echo "$module: $("$objdump" -d "$module" | grep -c -E '[[:space:]]f[a-z0-9]+[[:space:]]') floating-point instructions, none fused"
