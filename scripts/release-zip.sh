#!/usr/bin/env bash
# Builds the Windows release: build/quadroll-<version>-windows.zip, which
# unpacks into one folder quadroll-<version>-windows holding
#   editor/quadroll.dll               the 32-bit plug-in for the Cutwell video editor
#   frei0r/quadroll0r.dll             the 64-bit frei0r plug-in (MLT, Kdenlive, Shotcut)
#   frei0r/quadroll0r_stack.dll       the same roll as a frei0r filter, for ffmpeg's frei0r filter
#   kdenlive/frei0r_quadroll0r.xml    the Kdenlive composition's descriptor
#   README.txt                        what each file is and where it goes
#   LICENSE.txt                       the MIT licence
# The version is project(VERSION), as the DLLs' version records carry it.
#   scripts/release-zip.sh [--no-build] [--output ZIP]
#     --no-build   pack what build/win32-release and build/win64-release hold
#     --output     write ZIP instead of build/quadroll-<version>-windows.zip
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; }
build=1
output=
while [ $# -gt 0 ]; do
    case "$1" in
        --no-build) build=0 ;;
        --output) [ $# -ge 2 ] || { echo "release-zip: --output needs a file name" >&2; exit 2; }; output=$2; shift ;;
        -h|--help) usage; exit 0 ;;
        *) echo "release-zip: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
    shift
done

descriptor=adapters/kdenlive/frei0r_quadroll0r.xml
[ -f "$descriptor" ] || { echo "release-zip: $descriptor is missing" >&2; exit 1; }
if [ $build -eq 1 ]; then
    for preset in win32-release win64-release; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" >/dev/null
    done
fi
editor_dll=build/win32-release/bin/quadroll.dll
frei0r_dll=build/win64-release/bin/quadroll0r.dll
stack_dll=build/win64-release/bin/quadroll0r_stack.dll
for file in "$editor_dll" "$frei0r_dll" "$stack_dll"; do
    [ -f "$file" ] || { echo "release-zip: $file is missing (build the win32-release and win64-release presets)" >&2; exit 1; }
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64-release/CMakeCache.txt)
[ -n "$version" ] || { echo "release-zip: no project version in build/win64-release/CMakeCache.txt" >&2; exit 1; }
output=${output:-build/quadroll-$version-windows.zip}

# Staged and zipped in a scratch folder beside the output, then renamed into
# place: a failed run leaves no half-written zip behind.
mkdir -p "$(dirname "$output")"
stage=$(realpath "$(mktemp -d "$(dirname "$output")/.release.XXXXXX")")
trap 'rm -rf "$stage"' EXIT
# Everything in one folder named after the release, so unpacking never
# scatters files into the folder the zip sits in.
top=quadroll-$version-windows
root=$stage/root/$top
mkdir -p "$root/editor" "$root/frei0r" "$root/kdenlive"
cp "$editor_dll" "$root/editor/quadroll.dll"
cp "$frei0r_dll" "$root/frei0r/quadroll0r.dll"
cp "$stack_dll" "$root/frei0r/quadroll0r_stack.dll"
cp "$descriptor" "$root/kdenlive/frei0r_quadroll0r.xml"
# Windows line ends, so that every editor on Windows shows the lines.
sed "s/@VERSION@/$version/g; s/\$/\r/" scripts/release/README.txt > "$root/README.txt"
sed 's/$/\r/' LICENSE > "$root/LICENSE.txt"
# One time stamp for every entry: the same files give the same zip.
find "$stage/root" -exec touch -h -d '2000-01-01 00:00:00 UTC' {} +
(cd "$stage/root" && zip -q -X -D "$stage/release.zip" "$top/README.txt" "$top/LICENSE.txt" "$top/editor/quadroll.dll" \
    "$top/frei0r/quadroll0r.dll" "$top/frei0r/quadroll0r_stack.dll" "$top/kdenlive/frei0r_quadroll0r.xml")
mv "$stage/release.zip" "$output"
echo "$output"
