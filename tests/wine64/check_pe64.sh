#!/bin/sh
# Reads a frei0r DLL (quadroll0r.dll, quadroll0r_stack.dll) from outside, as a 64-bit frei0r host's loader sees
# it, with the mingw-w64 objdump and windres:
#  - a 64-bit x86 DLL;
#  - exports: the ten frei0r entry points by their plain names, nothing
#    else, none forwarded;
#  - imports only from KERNEL32 and the C runtime (msvcrt or the UCRT):
#    no compiler runtime DLL travels with it;
#  - a version record whose numbers are the build's project(VERSION).
# Usage: check_pe64.sh DLL VERSION
set -eu
[ $# -eq 2 ] || { echo "usage: check_pe64.sh DLL VERSION" >&2; exit 2; }
dll=$1
version=$2
name=$(basename "$dll")
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
windres=${WINDRES:-x86_64-w64-mingw32-windres}
. "$(dirname "$0")/../wine/pe_read.sh"
pe_version "$version"

pe_read "$dll" pei-x86-64 "$name"
named=$(pe_named_exports | cut -d' ' -f2 | sort | tr '\n' ' ' | sed 's/ $//')
expected="f0r_construct f0r_deinit f0r_destruct f0r_get_param_info f0r_get_param_value f0r_get_plugin_info f0r_init f0r_set_param_value f0r_update f0r_update2"
[ "$named" = "$expected" ] || fail "named exports: $named, expected: $expected"
addresses=$(pe_export_addresses)
[ "$addresses" -eq 10 ] || fail "$addresses entries in the export address table, expected 10"

imports=$(pe_imports)
for lib in $imports; do
    case "$lib" in
        KERNEL32.DLL | MSVCRT.DLL | UCRTBASE.DLL | API-MS-WIN-CRT-*.DLL) ;;
        *) fail "imports from $lib" ;;
    esac
done

# ---- the version record (windres leaves FILEFLAGS out when it is 0)
record=$(echo "$rc" | sed -n '/VERSIONINFO$/,$p')
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" 'FILETYPE 0x2' \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" \
    "VALUE \"OriginalFilename\", \"$name\""; do
    echo "$record" | grep -qx "[[:space:]]*$line" || fail "version record lacks $line"
done

pe_finish
echo "$dll: exports $named; imports $(echo $imports); version $version"
