#!/bin/sh
# The Windows release zip as scripts/release-zip.sh packs it from the two
# Windows build trees: one folder quadroll-VERSION-windows holding exactly
# the six files, the DLLs the builds made, the descriptor from the source
# tree, a README.txt with Windows line ends naming the build's version and
# the editor, and the licence.
# Usage: check_release_zip.sh SOURCE_DIR SCRATCH_DIR VERSION
# Exits 77 (skipped) when the descriptor or the 32-bit DLL is not there yet.
set -eu
[ $# -eq 3 ] || { echo "usage: check_release_zip.sh SOURCE_DIR SCRATCH_DIR VERSION" >&2; exit 2; }
source=$1
scratch=$2
version=$3
for needed in adapters/kdenlive/frei0r_quadroll0r.xml build/win32-release/bin/quadroll.dll; do
    [ -f "$source/$needed" ] || { echo "skipped: $needed is not there yet"; exit 77; }
done
rm -rf "$scratch"
mkdir -p "$scratch"
zip=$scratch/quadroll-$version-windows.zip
"$source/scripts/release-zip.sh" --no-build --output "$zip" >/dev/null
failed=0
fail() { echo "FAIL: $*"; failed=1; }

top=quadroll-$version-windows
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="$top/LICENSE.txt $top/README.txt $top/editor/quadroll.dll $top/frei0r/quadroll0r.dll $top/frei0r/quadroll0r_stack.dll $top/kdenlive/frei0r_quadroll0r.xml "
[ "$listing" = "$expected" ] || fail "zip holds: $listing; expected: $expected"

unzip -q -d "$scratch/unpacked" "$zip"
for pair in "editor/quadroll.dll build/win32-release/bin/quadroll.dll" \
    "frei0r/quadroll0r.dll build/win64-release/bin/quadroll0r.dll" \
    "frei0r/quadroll0r_stack.dll build/win64-release/bin/quadroll0r_stack.dll" \
    "kdenlive/frei0r_quadroll0r.xml adapters/kdenlive/frei0r_quadroll0r.xml"; do
    set -- $pair
    cmp -s "$scratch/unpacked/$top/$1" "$source/$2" || fail "$1 is not $2"
done
readme=$scratch/unpacked/$top/README.txt
head -1 "$readme" | grep -q "quadroll $version for Windows" || fail "README.txt does not name version $version"
grep -q "Cutwell video editor" "$readme" || fail "README.txt does not name the editor"
tr -d '\r' < "$scratch/unpacked/$top/LICENSE.txt" | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not LICENSE"
[ "$(grep -c "$(printf '\r')\$" "$readme")" -eq "$(wc -l < "$readme")" ] || fail "README.txt has lines without CR LF"

[ $failed -eq 0 ] || exit 1
echo "$zip: $listing"
