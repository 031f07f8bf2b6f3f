#!/bin/sh
# Reads quadroll.dll from outside, as a host's loader sees it, with the
# mingw-w64 objdump and windres:
#  - a 32-bit x86 DLL;
#  - exports: vxDLLApplyEffect at ordinal 1 and vxDLLGetEffInfo at 2, by
#    plain names, nothing else;
#  - imports only from KERNEL32, USER32 (LoadStringA) and msvcrt: no
#    compiler runtime DLL travels with it;
#  - resources: the string table and the version record, both in language
#    0x0404, with the texts and the version fields the editor reads; the
#    version numbers are the build's project(VERSION), given as x.y.z.
# Usage: check_pe.sh DLL VERSION
set -eu
[ $# -eq 2 ] || { echo "usage: check_pe.sh DLL VERSION" >&2; exit 2; }
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
windres=${WINDRES:-i686-w64-mingw32-windres}
. "$(dirname "$0")/pe_read.sh"
pe_version "$2"

pe_read "$dll" pei-i386 quadroll.dll
named=$(pe_named_exports)
expected_named=$(printf '1 vxDLLApplyEffect\n2 vxDLLGetEffInfo')
[ "$named" = "$expected_named" ] || fail "named exports (ordinal name): $(echo $named), expected: $(echo $expected_named)"
addresses=$(pe_export_addresses)
[ "$addresses" -eq 2 ] || fail "$addresses entries in the export address table, expected 2"

# ---- imports
imports=$(pe_imports)
for lib in $imports; do
    case "$lib" in
        KERNEL32.DLL | USER32.DLL | MSVCRT.DLL) ;;
        *) fail "imports from $lib" ;;
    esac
done
echo "$headers" | sed -n '/DLL Name: USER32.dll/,/^$/p' | grep -q ' LoadStringA$' || fail "LoadStringA is not imported from USER32"

# ---- resources: the directory gives type, name and language of each leaf;
# objdump indents the entries by depth after an offset column.
leaves=$(echo "$headers" | sed -n '/^The .rsrc Resource Directory section/,/Resources start at/p' | awk '
    /Entry: ID:/ {
        line = $0; sub(/^[0-9a-f]+/, "", line)
        match(line, /^ */); depth = RLENGTH
        id = $4; sub(/,$/, "", id)
        if (depth == 3) type = id; else if (depth == 5) name = id; else if (depth == 7) print type, name, id
    }')
expected_leaves=$(printf '0x000006 0x000007 0x000404\n0x000010 0x000001 0x000404')
[ "$leaves" = "$expected_leaves" ] || fail "resources (type name language): $(echo $leaves), expected: $(echo $expected_leaves)"

# windres prints the texts as UTF-16 escapes:
#   101 漸進-底片   102 底片   103 Va 以四片依次捲出畫格。   效果外掛式 DLL
strings=$(echo "$rc" | sed -n '/^STRINGTABLE/,/^END/p' | sed -n 's/^[[:space:]]*\([0-9]*\), \(.*\)$/\1 \2/p')
expected_strings='101 L"\x6f38\x9032-\x5e95\x7247"
102 L"\x5e95\x7247"
103 L"Va \x4ee5\x56db\x7247\x4f9d\x6b21\x6372\x51fa\x756b\x683c\x3002"'
[ "$strings" = "$expected_strings" ] || fail "string table: $strings"
echo "$rc" | sed -n '/^LANGUAGE/,/^STRINGTABLE/p' | head -1 | grep -qx 'LANGUAGE 4, 1' || fail "string table language is not 4, 1"

version=$(echo "$rc" | sed -n '/VERSIONINFO$/,$p')
for line in "FILEVERSION $major, $minor, $patch, 0" "PRODUCTVERSION $major, $minor, $patch, 0" 'FILETYPE 0x2'; do
    echo "$version" | grep -qx "[[:space:]]*$line" || fail "version record lacks $line"
done
# windres leaves the flags out when they are 0.
flags=$(echo "$version" | sed -n 's/^[[:space:]]*FILEFLAGS \(.*\)$/\1/p')
[ -z "$flags" ] || [ $((flags)) -eq 0 ] || fail "FILEFLAGS $flags"
blocks=$(echo "$version" | sed -n 's/^[[:space:]]*BLOCK "\([0-9A-Fa-f]\{8\}\)"$/\1/p')
[ "$blocks" = 080404E4 ] || fail "string blocks: $(echo $blocks), expected 080404E4"
values=$(echo "$version" | sed -n 's/^[[:space:]]*VALUE "\([A-Za-z]*\)", \(.*\)$/\1 \2/p' | grep -v '^Translation ')
expected_values='CompanyName "quadroll"
FileDescription L"\x6548\x679c\x5916\x639b\x5f0f DLL"
FileVersion "'$major.$minor'"
InternalName "quadroll"
OriginalFilename "quadroll.dll"
ProductName "quadroll"
ProductVersion "'$major.$minor'"'
[ "$values" = "$expected_values" ] || fail "version strings: $values"
translation=$(echo "$version" | sed -n 's/^[[:space:]]*VALUE "Translation", \(.*\)$/\1/p')
[ "$translation" = "0x804, 1252" ] || fail "translation $translation, expected 0x804, 1252 (0x04E4)"

pe_finish
echo "$dll: exports $(echo $named); imports $(echo $imports); texts 101-103 and version record in 0x0404"
