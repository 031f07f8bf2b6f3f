#!/usr/bin/env bash
# Wall time of one ffmpeg command joining two clips with the roll
# (quadroll0r_stack in the filtergraph of docs/ffmpeg.md) against the same
# command with ffmpeg's own xfade (wipeleft) in its place: two 5 s
# 1920x1080 25 fps clips with sound (lavfi testsrc2/testsrc and sine tones,
# H.264 + AAC), a 1 s transition, libx264 -preset veryfast -crf 23 and AAC
# into .mp4. The two commands take turns RUNS times (default 3); the medians
# and their ratio are printed.
#
#   bench/ffmpeg_graph_speed.sh [BUILD_DIR]     default build/release
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-3}
[ -f "$build/bin/quadroll0r_stack.so" ] || { echo "ffmpeg_graph_speed: $build/bin/quadroll0r_stack.so not built" >&2; exit 1; }
work=$(mktemp -d /tmp/quadroll-graph-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)

"${ff[@]}" -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=5 -f lavfi -i sine=frequency=440:duration=5 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/one.mp4"
"${ff[@]}" -f lavfi -i testsrc=size=1920x1080:rate=25:duration=5 -f lavfi -i sine=frequency=660:duration=5 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/two.mp4"

roll="[0:v]split[a1][a2];[1:v]split[b1][b2];
[a1]trim=0:4,setpts=PTS-STARTPTS[head];[a2]trim=4:5,setpts=PTS-STARTPTS[out];
[b1]trim=0:1,setpts=PTS-STARTPTS[in];[b2]trim=1,setpts=PTS-STARTPTS[tail];
[out][in]hstack,pad=ceil(iw/16)*16:ih,format=rgba,frei0r=quadroll0r_stack:25|25|0|n|n|1000|1920,crop=1920:ih:0:0[roll];
[head][roll][tail]concat=n=3:v=1:a=0,format=yuv420p[v];[0:a][1:a]acrossfade=d=1[a]"
xfade="[0:v][1:v]xfade=transition=wipeleft:duration=1:offset=4,format=yuv420p[v];[0:a][1:a]acrossfade=d=1[a]"
encode=(-map "[v]" -map "[a]" -c:v libx264 -preset veryfast -crf 23 -c:a aac -b:a 192k)

seconds() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
: >"$work/roll.times"; : >"$work/xfade.times"
for _ in $(seq "$runs"); do
    FREI0R_PATH=$build/bin seconds "${ff[@]}" -i "$work/one.mp4" -i "$work/two.mp4" -filter_complex "$roll" \
        "${encode[@]}" "$work/roll.mp4" >>"$work/roll.times"
    seconds "${ff[@]}" -i "$work/one.mp4" -i "$work/two.mp4" -filter_complex "$xfade" \
        "${encode[@]}" "$work/xfade.mp4" >>"$work/xfade.times"
done
# The same clip from both: 9 s (xfade's ends one frame longer).
count() { ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
roll_frames=$(count "$work/roll.mp4") xfade_frames=$(count "$work/xfade.mp4")
[ "$roll_frames" = 225 ] || { echo "ffmpeg_graph_speed: roll.mp4 has $roll_frames frames, expected 225" >&2; exit 1; }
roll_s=$(median <"$work/roll.times") xfade_s=$(median <"$work/xfade.times")
printf '1080p join, %d runs each: roll %.2f s (%d frames), xfade %.2f s (%d frames), ratio %.2f\n' "$runs" \
    "$roll_s" "$roll_frames" "$xfade_s" "$xfade_frames" "$(awk -v a="$roll_s" -v b="$xfade_s" 'BEGIN {print a / b}')"
