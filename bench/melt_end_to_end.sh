#!/usr/bin/env bash
# melt rendering a 1080p transition to H.264 end to end, the README's melt
# line, with this build's quadroll0r.so and optionally another build's,
# the runs taking turns; prints each build's median wall and CPU time and
# their ranges.
#
#   bench/melt_end_to_end.sh [--runs N] [--cpu C] [--compare PATH]
#
#   --runs N        runs per build (default 5)
#   --cpu C         the core melt is pinned to (default: the last one)
#   --compare PATH  another build's quadroll0r.so
#
# Two 4-second 1920x1080 clips at 25 frames a second (ffmpeg's testsrc2 and
# mandelbrot, H.264) mixed over their whole length, 100 frames, encoded by
# libx264 with its defaults. Needs melt and ffmpeg; builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

die() { echo "melt_end_to_end.sh: $*" >&2; exit 2; }
runs=5
cpu=$(($(nproc --all) - 1))
compare=
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=$2; shift 2 ;;
        --cpu) cpu=$2; shift 2 ;;
        --compare) compare=$2; shift 2 ;;
        *) die "unknown argument: $1" ;;
    esac
done
mine=build/release/bin/quadroll0r.so
[ -f "$mine" ] || die "$mine is not built"
[ -z "$compare" ] || [ -f "$compare" ] || die "no such plug-in: $compare"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=4 -c:v libx264 -pix_fmt yuv420p "$work/one.mp4"
ffmpeg -loglevel error -f lavfi -i mandelbrot=size=1920x1080:rate=25 -t 4 -c:v libx264 -pix_fmt yuv420p "$work/two.mp4"
mkdir -p "$work/mine" "$work/other"
cp "$mine" "$work/mine/"
[ -z "$compare" ] || cp "$compare" "$work/other/quadroll0r.so"

# "wall cpu" seconds of one render with the plug-in in folder $1; cpu is
# melt's user and system time, which other load on the core disturbs less.
render() {
    local TIMEFORMAT='%3R %3U %3S' t
    t=$( { time FREI0R_PATH="$1:/usr/lib/frei0r-1" taskset -c "$cpu" melt -profile atsc_1080p_25 -silent -quiet \
        "$work/one.mp4" "$work/two.mp4" -mix 100 -mixer frei0r.quadroll0r "position=0=0;-1=1" \
        -consumer "avformat:$work/mix.mp4" vcodec=libx264 real_time=-1 >/dev/null 2>&1; } 2>&1)
    echo "$t" | awk '{printf "%.3f %.3f\n", $1, $2 + $3}'
}

builds=(mine)
[ -z "$compare" ] || builds+=(other)
for ((i = 1; i <= runs; ++i)); do
    for b in "${builds[@]}"; do render "$work/$b" >>"$work/$b.times"; done
done
# The median and range of column $2 of file $1.
summary() {
    sort -n -k "$2" "$1" | awk -v k="$2" '{t[NR] = $k} END {
        m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "%.2f s (%.2f-%.2f)", m, t[1], t[NR] }'
}
for b in "${builds[@]}"; do
    echo "$b: wall $(summary "$work/$b.times" 1), cpu $(summary "$work/$b.times" 2), $runs runs"
done
