#!/bin/sh
# The module's dynamic symbol table must define the two exports and nothing
# else. Usage: check_exports.sh MODULE
set -eu
module=$1
defined=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
expected=$(printf 'vxDLLApplyEffect\nvxDLLGetEffInfo\n')
if [ "$defined" != "$expected" ]; then
    echo "exports of $module:" >&2
    echo "$defined" >&2
    echo "expected exactly: vxDLLApplyEffect vxDLLGetEffInfo" >&2
    exit 1
fi
for name in vxDLLApplyEffect vxDLLGetEffInfo; do
    nm -D --defined-only "$module" | grep -q " T $name\$" || { echo "$name is not a function" >&2; exit 1; }
done
echo "exports of $module: $(echo $defined)"
