# The OBS Studio transition inside libobs: an X display of its own (Xvfb,
# its number chosen by -displayfd), the release build's obs tests on Mesa's
# software OpenGL, then Xvfb stopped by its pid.
# needs: 10-release
set -euo pipefail
scripts/ensure-packages.sh scripts/packages/obs.txt
cmake --preset release >/dev/null
cmake --build --preset release

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa keeps a shader cache and GLib its settings under the home folder:
# a temporary one instead.
mkdir -p "$work/home"
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
ctest --preset obs
