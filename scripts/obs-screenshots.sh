#!/usr/bin/env bash
# Looks at the OBS transition as a user sees it: OBS Studio started under an
# Xvfb of its own, with the build tree's quadroll-obs installed for one user
# in a temporary home, two scenes of the demo pictures, studio mode. Writes
# into OUT_DIR (default out/obs):
#   studio.png             studio mode: preview scene B, program scene A
#   transitions-list.png   the Scene Transitions dock's list, opened
#   transition-types.png   the list of transition types to add
#   properties.png         the transition's properties dialog
#   properties-preview.png its preview playing the roll
#   mid-transition.png     studio mode with the T-bar held part way
# Needs the release build (scripts/build-release.sh) and the packages of
# scripts/packages/obs.txt. Not a test: it leaves the pictures to be looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out/obs}
build=$PWD/build/release
[ -f "$build/obs-plugins/quadroll-obs/bin/64bit/quadroll-obs.so" ] || scripts/build-release.sh
mkdir -p "$out"
out=$(cd "$out" && pwd)

home=$(mktemp -d)
xvfb= obs=
cleanup() {
    [ -n "$obs" ] && { kill "$obs" 2>/dev/null || true; wait "$obs" 2>/dev/null || true; }
    [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$home"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$home/display" 2>"$home/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$home/display") HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache LIBGL_ALWAYS_SOFTWARE=1

# The one-user install: the build tree's folder as it is.
config=$XDG_CONFIG_HOME/obs-studio
mkdir -p "$config/plugins" "$config/basic/profiles/Untitled" "$config/basic/scenes" "$home/pictures"
cp -r "$build/obs-plugins/quadroll-obs" "$config/plugins/"

"$build/bin/quadroll" demo --output-dir "$home/pictures" --size 1280x720 --duration 0.2 --fps 10 --quiet >/dev/null
cat >"$config/global.ini" <<INI
[General]
FirstRun=true
ConfirmOnExit=false
[BasicWindow]
PreviewProgramMode=true
[Basic]
Profile=Untitled
ProfileDir=Untitled
SceneCollection=Untitled
SceneCollectionFile=Untitled
INI
cat >"$config/basic/profiles/Untitled/basic.ini" <<INI
[General]
Name=Untitled
[Video]
BaseCX=1280
BaseCY=720
OutputCX=1280
OutputCY=720
INI
scene() {
    printf '{"id": "scene", "versioned_id": "scene", "name": "%s", "settings": {"id_counter": 1, "items": [{"name": "%s", "id": 1, "visible": true, "pos": {"x": 0.0, "y": 0.0}, "scale": {"x": 1.0, "y": 1.0}}]}}' "$1" "$2"
}
picture() {
    printf '{"id": "image_source", "versioned_id": "image_source", "name": "%s", "settings": {"file": "%s"}}' "$1" "$2"
}
cat >"$config/basic/scenes/Untitled.json" <<JSON
{
  "name": "Untitled",
  "current_scene": "Scene B",
  "current_program_scene": "Scene A",
  "current_transition": "Four-piece roll",
  "transition_duration": 2000,
  "scene_order": [{"name": "Scene A"}, {"name": "Scene B"}],
  "transitions": [{"id": "quadroll_four_piece_roll", "name": "Four-piece roll", "settings": {"style": 0, "reverse": false}}],
  "sources": [
    $(picture "Picture A" "$home/pictures/from.png"),
    $(picture "Picture B" "$home/pictures/to.png"),
    $(scene "Scene A" "Picture A"),
    $(scene "Scene B" "Picture B")
  ]
}
JSON

obs --studio-mode --disable-shutdown-check --multi >"$home/obs.log" 2>&1 &
obs=$!
window=
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name '^OBS ' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { tail -20 "$home/obs.log" >&2; echo "OBS did not open its window" >&2; exit 1; }
xdotool windowmove "$window" 0 0 windowsize "$window" 1920 1080
sleep 4
# Places on the 1920x1080 screen of OBS 29's default layout.
shot() { sleep 1.5; import -window root "$out/$1.png"; }
shot studio
xdotool mousemove 1410 883 click 1
shot transitions-list
xdotool key Escape
xdotool mousemove 1460 955 click 1
shot transition-types
xdotool key Escape
xdotool mousemove 1539 955 click 1
sleep 1
xdotool mousemove 1580 1005 click 1
shot properties
# The dialog's own preview, part way; then Cancel.
xdotool mousemove 733 691 click 1
sleep 0.6
import -window root "$out/properties-preview.png"
sleep 2
xdotool mousemove 1250 759 click 1
# The T-bar held at about 40 %: the program shows the roll part way.
xdotool mousemove 884 440 mousedown 1
for x in 900 915 930 945 ; do xdotool mousemove "$x" 440; sleep 0.2; done
shot mid-transition
xdotool mouseup 1
grep -E 'quadroll|Four-piece' "$home/obs.log" | head -5 || true
echo "screenshots in $out"
