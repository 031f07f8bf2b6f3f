#!/usr/bin/env bash
# Builds the Debian package into a temporary folder and checks it without
# installing it: its file list and fields, then its files unpacked with
# dpkg -x and run from there - the host program finding its module relative
# to itself (also after the tree is moved), the man page, the pkg-config
# file, melt and GStreamer finding the frei0r plug-in through FREI0R_PATH,
# the Kdenlive tests run on the unpacked descriptor and plug-in, and the
# OBS transition's files where Debian's OBS looks (when it is built), and
# GStreamer finding quadrollmix in its plug-in folder (when it is built).
#
# usage: check_deb.sh BUILD_DIR SOURCE_DIR VERSION [KDENLIVE_PROJECT_TESTS] [KDENLIVE_DESCRIPTOR_TESTS] [OBS_PLUGIN_DIR] [GST_PLUGIN_DIR]
set -euo pipefail
build=$1 source=$2 version=$3 project_tests=${4:-} descriptor_tests=${5:-} obs_plugin_dir=${6:-} gst_plugin_dir=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$work/out/quadroll_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/out")"

# The file list, exactly; plug-ins readable but not executable.
dpkg-deb --contents "$deb" | tee "$work/contents" | awk '$6 !~ /\/$/ {print $6}' | sort >"$work/files"
# The OBS module's files, when it is built, in libobs's plug-in folders.
# The Python module's name carries Debian's python3's version and machine.
python_suffix=$(/usr/bin/python3 -c "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))")
python_module=usr/lib/python3/dist-packages/quadroll$python_suffix
sed "s|@PYTHON_EXT_SUFFIX@|$python_suffix|" "$source/tests/package/expected_files.txt" >"$work/expected"
expected=("$work/expected")
sos=(usr/lib/quadroll/quadroll.so usr/lib/frei0r-1/quadroll0r.so usr/lib/frei0r-1/quadroll0r_stack.so "$python_module")
if [ -n "$obs_plugin_dir" ]; then
    sed "s|@OBS_PLUGIN_DIR@|$obs_plugin_dir|" "$source/tests/package/expected_files_obs.txt" >"$work/expected_obs"
    expected+=("$work/expected_obs")
    sos+=("usr/$obs_plugin_dir/quadroll-obs.so")
fi
if [ -n "$gst_plugin_dir" ]; then
    echo "./usr/$gst_plugin_dir/libgstquadroll.so" >"$work/expected_gst"
    expected+=("$work/expected_gst")
    sos+=("usr/$gst_plugin_dir/libgstquadroll.so")
fi
diff -u <(sort "${expected[@]}") "$work/files" || fail "unexpected file list"
grep -Eq '^-rwxr-xr-x .* \./usr/bin/quadroll$' "$work/contents" || fail "quadroll is not 0755"
for so in "${sos[@]}"; do
    grep -Eq "^-rw-r--r-- .* \./$so\$" "$work/contents" || fail "$so is not 0644"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quadroll ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Recommends)" = "ffmpeg, melt" ] || fail "Recommends: $(field Recommends)"
[ "$(field Suggests)" = "kdenlive, gstreamer1.0-plugins-bad, obs-studio" ] || fail "Suggests: $(field Suggests)"
# The OBS module leaves libobs to OBS: the package does not need it.
case "$(field Depends)" in *libobs*) fail "Depends names libobs: $(field Depends)" ;; esac
# dpkg-shlibdeps' Depends: versioned C and C++ runtimes.
for lib in libc6 libstdc++6; do
    case ", $(field Depends)" in
        *", $lib (>= "*) ;;
        *) fail "Depends lacks $lib: $(field Depends)" ;;
    esac
done
# Removal must leave nothing: no conffiles, and maintainer scripts that only
# refresh the linker cache.
dpkg-deb -e "$deb" "$work/control"
[ ! -e "$work/control/conffiles" ] || fail "the package has conffiles"
for script in preinst postinst prerm postrm; do
    [ -e "$work/control/$script" ] || continue
    grep -Ev '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|)$' \
        "$work/control/$script" && fail "$script does more than ldconfig"
done

dpkg -x "$deb" "$work/root"
cmp "$source/adapters/kdenlive/frei0r_quadroll0r.xml" "$work/root/usr/share/kdenlive/transitions/frei0r_quadroll0r.xml"
cmp "$source/host/quadroll_plugin.h" "$work/root/usr/include/quadroll/quadroll_plugin.h"
grep -q "^License: Expat$" "$work/root/usr/share/doc/quadroll/copyright" &&
    grep -q "^ MIT License$" "$work/root/usr/share/doc/quadroll/copyright" || fail "copyright does not name the MIT licence"
zcat "$work/root/usr/share/man/man1/quadroll.1.gz" | grep -q "^\.TH QUADROLL \"1\" .*\"quadroll $version\"" ||
    fail "man page header"
# Every command's options are in it, and the examples.
for text in '^\.SS "quadroll render"' '^\.SS "quadroll join"' '\\-\\-lossless' '^quadroll join one\.mp4'; do
    zcat "$work/root/usr/share/man/man1/quadroll.1.gz" | grep -q "$text" || fail "man page lacks $text"
done

# The unpacked program: its version, the module it finds, a frame equal to
# the build tree's. Then the same with the whole tree moved elsewhere.
mkdir -p "$work/pictures"
"$build/bin/quadroll" demo --output-dir "$work/pictures" --size 64x48 --duration 0.2 --fps 10 --quiet >/dev/null
"$build/bin/quadroll" render "$work/pictures/from.png" "$work/pictures/to.png" --at 0.4 -o "$work/build-frame.png"
for tree in root moved; do
    [ "$tree" = moved ] && mv "$work/root" "$work/moved"
    q=$work/$tree/usr/bin/quadroll
    [ "$("$q" --version)" = "quadroll $version" ] || fail "$tree: --version says $("$q" --version)"
    "$q" info | grep -qx "module:      $work/$tree/usr/lib/quadroll/quadroll.so" || fail "$tree: info found another module"
    "$q" render "$work/pictures/from.png" "$work/pictures/to.png" --at 0.4 -o "$work/$tree-frame.png"
    cmp "$work/build-frame.png" "$work/$tree-frame.png" || fail "$tree: the frame differs from the build tree's"
done
root=$work/moved

# The program alone: the error names both places it looked.
mkdir -p "$work/alone/bin"
cp "$root/usr/bin/quadroll" "$work/alone/bin/"
if "$work/alone/bin/quadroll" info >/dev/null 2>"$work/alone.err"; then fail "quadroll without its module succeeded"; fi
for place in "$work/alone/bin/quadroll.so" "$work/alone/lib/quadroll/quadroll.so"; do
    grep -qF "$place" "$work/alone.err" || fail "the error does not name $place: $(cat "$work/alone.err")"
done

# pkg-config, relative to where the file lies: a host compiles against the
# header and finds the module folder.
pc=$root/usr/lib/pkgconfig/quadroll.pc
[ "$(pkg-config --modversion "$pc")" = "$version" ] || fail "quadroll.pc version"
[ -f "$(pkg-config --variable=moduledir "$pc")/quadroll.so" ] || fail "quadroll.pc moduledir"
printf '#include "quadroll_plugin.h"\nint main(void) { EffInfo info; (void)info; return 0; }\n' >"$work/host.c"
# shellcheck disable=SC2046
cc $(pkg-config --cflags "$pc") -c "$work/host.c" -o "$work/host.o" || fail "the header does not compile via quadroll.pc"

# Debian's python3 imports the unpacked Python module and draws with it.
PYTHONPATH=$root/usr/lib/python3/dist-packages PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "
import quadroll
assert quadroll.__file__ == '$root/$python_module', quadroll.__file__
assert quadroll.__version__ == '$version', quadroll.__version__
a = memoryview(bytearray(range(48))).cast('B', (3, 4, 4))
b = memoryview(bytearray(48)).cast('B', (3, 4, 4))
assert bytes(quadroll.render(a, b, 0.0, rect=(0, 0, 4, 3)))[:3] == bytes(range(3))
" || fail "Debian's python3 cannot use the packaged module"

# ffmpeg finds the unpacked frei0r filter.
FREI0R_PATH=$root/usr/lib/frei0r-1 ffmpeg -v error -f lavfi -i color=red:size=32x8:duration=0.04 \
    -vf "format=rgba,frei0r=quadroll0r_stack:2|25|0|n|n" -f null - || fail "ffmpeg cannot load quadroll0r_stack"

# melt and GStreamer find the unpacked frei0r plug-in.
frei0r=$root/usr/lib/frei0r-1
FREI0R_PATH=$frei0r melt -query transition=frei0r.quadroll0r 2>/dev/null | grep -q 'identifier: frei0r.quadroll0r' ||
    fail "melt does not list frei0r.quadroll0r"
if command -v gst-inspect-1.0 >/dev/null; then
    FREI0R_PATH=$frei0r GST_REGISTRY=$work/registry.bin XDG_CACHE_HOME=$work \
        gst-inspect-1.0 frei0r-mixer-four-piece-roll >"$work/gst-inspect" 2>&1 || fail "gst-inspect-1.0 does not find the element"
    for property in position vertical reverse; do
        grep -Eq "^  $property +:" "$work/gst-inspect" || fail "the element lacks the property $property"
    done
fi
if [ -n "$gst_plugin_dir" ]; then
    GST_PLUGIN_PATH=$root/usr/$gst_plugin_dir GST_REGISTRY=$work/registry-native.bin XDG_CACHE_HOME=$work \
        gst-inspect-1.0 quadrollmix >"$work/gst-inspect-native" 2>&1 || fail "gst-inspect-1.0 does not find quadrollmix"
    for property in position duration offset style reverse; do
        grep -Eq "^  $property +:" "$work/gst-inspect-native" || fail "quadrollmix lacks the property $property"
    done
fi
if [ -n "$descriptor_tests" ]; then
    QUADROLL_KDENLIVE_DESCRIPTOR=$root/usr/share/kdenlive/transitions/frei0r_quadroll0r.xml "$descriptor_tests" \
        >"$work/descriptor.log" 2>&1 || { cat "$work/descriptor.log" >&2; fail "the packaged descriptor"; }
fi
if [ -n "$project_tests" ]; then
    QUADROLL_TEST_FREI0R_DIR=$frei0r "$project_tests" >"$work/project.log" 2>&1 ||
        { cat "$work/project.log" >&2; fail "the Kdenlive project with the packaged plug-in"; }
    grep 'frames differ' "$work/project.log"
fi
if [ -n "$obs_plugin_dir" ]; then
    for file in four_piece_roll.effect locale/en-US.ini; do
        cmp "$source/adapters/obs/data/$file" "$root/usr/share/obs/obs-plugins/quadroll-obs/$file" || fail "OBS data $file"
    done
fi
echo "package check: $(basename "$deb") ($(wc -l <"$work/files") files) passed"
