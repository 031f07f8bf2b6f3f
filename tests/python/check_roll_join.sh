#!/usr/bin/env bash
# The PyAV join script of docs/python.md run as a user runs it: two
# generated 2-second clips joined with a 0.4-second roll must give one clip
# of 2 + 2 - 0.4 seconds (90 frames at 25 fps) of the clips' size.
#
# usage: check_roll_join.sh PYTHON SCRIPT FFMPEG WORK_DIR   (quadroll on PYTHONPATH)
set -euo pipefail
python=$1 script=$2 ffmpeg=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
"$ffmpeg" -nostdin -v error -f lavfi -i testsrc=size=64x48:rate=25:duration=2 -pix_fmt yuv420p "$work/one.mp4"
"$ffmpeg" -nostdin -v error -f lavfi -i smptebars=size=64x48:rate=25:duration=2 -pix_fmt yuv420p "$work/two.mp4"
"$python" "$script" "$work/one.mp4" "$work/two.mp4" "$work/joined.mp4" 0.4
probe=$(dirname "$ffmpeg")/ffprobe
got=$("$probe" -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames,width,height -of csv=p=0 "$work/joined.mp4")
[ "$got" = "64,48,90" ] || { echo "joined.mp4: width,height,frames = $got, expected 64,48,90" >&2; exit 1; }
echo "roll_join.py: 90 frames of 64x48"
