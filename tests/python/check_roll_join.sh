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

# Wrong command lines end with their exit code and a one-line reason, not a
# Python traceback, and write nothing.
# args | exit code | start of stderr's first line (empty: nothing on stderr)
while IFS='|' read -r args code first; do
    set +e
    # shellcheck disable=SC2086  # the table's words are the arguments
    out=$(cd "$work" && "$python" "$script" $args 2>stderr.txt)
    got=$?
    set -e
    line=$(head -n 1 "$work/stderr.txt")
    if [ "$got" != "$code" ] || [ "${line:0:${#first}}" != "$first" ] || { [ -z "$first" ] && [ -n "$line" ]; } \
        || grep -q Traceback "$work/stderr.txt" || [ -e "$work/bad.mp4" ]; then
        echo "roll_join.py $args: exit $got, stderr '$line'; expected exit $code, '$first'" >&2
        exit 1
    fi
    if [ "$args" = --help ] && [ "${out#*usage: }" = "$out" ]; then
        echo "roll_join.py --help: no usage line on stdout" >&2
        exit 1
    fi
done <<'TABLE'
--help|0|
|2|roll_join.py: expected ONE TWO OUTPUT [SECONDS]
one.mp4 two.mp4|2|roll_join.py: expected ONE TWO OUTPUT [SECONDS]
one.mp4 two.mp4 bad.mp4 soon|2|roll_join.py: SECONDS is 'soon', not a number
one.mp4 two.mp4 bad.mp4 0|2|roll_join.py: SECONDS is '0', not a number of seconds above 0
one.mp4 two.mp4 bad.mp4 inf|2|roll_join.py: SECONDS is 'inf', not a number of seconds above 0
missing.mp4 two.mp4 bad.mp4|1|roll_join.py: missing.mp4: no such file
TABLE
echo "roll_join.py: 7 wrong command lines refused with their reasons"
