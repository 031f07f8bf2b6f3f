# pe_read.sh - reading a DLL from outside, as a host's loader sees it, with
# the mingw-w64 objdump and windres named by $objdump and $windres. Sourced
# by check_pe.sh (the editor's 32-bit DLL) and check_pe64.sh (the 64-bit
# frei0r DLL).
#   pe_read DLL FORMAT NAME   reads DLL into $headers, $rc and $exports and
#                             fails unless it is a FORMAT file (pei-i386,
#                             pei-x86-64) with the DLL bit, whose export
#                             directory names NAME and forwards nothing
#   pe_named_exports          "ordinal name" of each export by name
#   pe_export_addresses       the entries in the export address table
#   pe_imports                the imported DLLs, upper case, one a line
#   pe_version X.Y.Z          sets $major, $minor and $patch
#   pe_finish                 after any failure, prints the import table and
#                             the resources and exits 1
# fail MESSAGE prints a FAIL line and sets failed=1.
failed=0
fail() { echo "FAIL: $*"; failed=1; }

pe_read() {
    headers=$("$objdump" -p "$1")
    rc=$("$windres" -i "$1" -O rc)
    echo "$headers" | grep -q "file format $2" || fail "not a $2 file"
    characteristics=$(echo "$headers" | sed -n 's/^Characteristics[[:space:]]*0x\([0-9a-fA-F]*\)$/\1/p')
    [ $(( 0x$characteristics & 0x2000 )) -ne 0 ] || fail "Characteristics 0x$characteristics lack the DLL bit"
    exports=$(echo "$headers" | sed -n '/^There is an export table/,/^PE File Base Relocations\|^The .rsrc/p')
    echo "$exports" | grep -qi 'Forwarder RVA' && fail "a forwarded export"
    echo "$exports" | grep -q "^Name[[:space:]].* $3\$" || fail "export directory does not name $3"
}

# The [Ordinal/Name Pointer] table lists "[index] name", where the ordinal
# is index + Ordinal Base.
pe_named_exports() {
    base=$(echo "$exports" | sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\)$/\1/p')
    echo "$exports" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\(.*\)$/\1 \2/p' |
        while read -r index name; do echo "$((index + base)) $name"; done
}

pe_export_addresses() { echo "$exports" | grep -c 'Export RVA' || true; }

pe_imports() { echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: \(.*\)$/\1/p' | tr 'a-z' 'A-Z' | sort -u; }

pe_version() {
    major=${1%%.*}
    minor=${1#*.}
    patch=${minor#*.}
    minor=${minor%%.*}
}

pe_finish() {
    [ $failed -ne 0 ] || return 0
    echo "$headers" | sed -n '/^There is an import table/,/^PE File Base Relocations/p'
    echo "$rc"
    exit 1
}
