#!/bin/sh
# The frei0r plug-in's dynamic symbol table must define the ten frei0r entry
# points as functions and nothing else. Usage: check_f0r_exports.sh PLUGIN
set -eu
plugin=$1
expected="f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update f0r_update2"
defined=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$defined" != "$expected" ]; then
    echo "exports of $plugin: $defined" >&2
    echo "expected exactly:  $expected" >&2
    exit 1
fi
for name in $expected; do
    nm -D --defined-only "$plugin" | grep -q " T $name\$" || { echo "$name is not a function" >&2; exit 1; }
done
echo "exports of $plugin: $defined"
