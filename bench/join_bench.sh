#!/usr/bin/env bash
# Wall time of `quadroll join` against ffmpeg's xfade (wipeleft) and, when
# melt is installed, MLT's melt with the frei0r plug-in, on the same job:
# two clips with sound (ffmpeg lavfi testsrc2/testsrc and sine tones, H.264 +
# AAC), joined with a 1 s transition, encoded with libx264 -preset veryfast
# -crf 23 and AAC 192k into .mp4; and `quadroll join --copy`, which copies
# the video outside the transition and encodes the middle alone (x264,
# from ONE's own settings). Each is run RUNS times (default 3), one
# after the other, and the median is reported.
#
# JOBS picks the jobs (default "5s"):
#   5s     two 5 s 1920x1080 25 fps clips; then where the time goes: decoding
#          and encoding on their own, and join's --timings line
#   60s    two 60 s 1920x1080 25 fps clips
#   4k     two 10 s 3840x2160 25 fps clips
#   10min  two 10-minute 1920x1080 25 fps clips (long: tens of minutes; the
#          copying join is the one that takes seconds)
#   webm   the 5 s job written as .webm and as .mp4 by join, each form's
#          default quality and speed
#   kinds  two 10 s 1920x1080 clips of each kind join must copy right or
#          refuse: a 90 kHz timescale (MPEG-TS remuxes), a 1 ms one at 29.97
#          fps (Matroska remuxes), -tune zerolatency (these three with a key
#          frame every 2 s, so there is something to cut), and open GOPs at a
#          13-frame interval (refused: no IDR frame to cut at); join as it
#          is by default (copying where it can) against --no-copy (the
#          same encoder settings) and xfade, with join's one line, if any
#   openh264  two 30 s 1920x1080 25 fps clips from another encoder than
#          x264 (GStreamer's openh264enc, a key frame every 2 s, the sound
#          put in by ffmpeg): join by default (copying, the middle encoded
#          by x264) against --no-copy and xfade
# CPU=N pins every run to core N (taskset), so a shared machine disturbs
# the figures less; without it the tools use every core.
#
#   bench/join_bench.sh [BUILD_DIR]     default build/release
#   RUNS=5 JOBS="5s 60s 4k" CPU=11 bench/join_bench.sh
set -euo pipefail
# Pinned: the script itself runs on the core, and so every child it starts.
if [ -n "${CPU:-}" ] && [ -z "${JOIN_BENCH_PINNED:-}" ]; then
    export JOIN_BENCH_PINNED=1
    exec taskset -c "$CPU" "$0" "$@"
fi
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-3}
jobs=${JOBS:-5s}
quadroll=$build/bin/quadroll
[ -x "$quadroll" ] || { echo "join_bench: $quadroll not built (cmake --build --preset release)" >&2; exit 1; }
work=$(mktemp -d /tmp/quadroll-join-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

ff=(ffmpeg -hide_banner -loglevel error -nostdin -y)
x264=(-c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -c:a aac -b:a 192k -movflags +faststart)

calc() { awk "BEGIN { print $1 }"; }

# make_inputs SECONDS SIZE: one.mp4 and two.mp4 of that length and size.
make_inputs() {
    echo "making two $1 s $2 clips in $work ..."
    "${ff[@]}" -f lavfi -i "testsrc2=s=$2:r=25:d=$1" -f lavfi -i "sine=f=440:d=$1:sample_rate=48000" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$work/one.mp4"
    "${ff[@]}" -f lavfi -i "testsrc=s=$2:r=25:d=$1" -f lavfi -i "sine=f=660:d=$1:sample_rate=48000" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$work/two.mp4"
}

# make_kind RATE SECONDS SIZE MUXER-AND-X264-ARGS...: one.mp4 and two.mp4 made so.
make_kind() {
    local rate=$1 seconds=$2 size=$3
    shift 3
    echo "making two $seconds s $size clips at $rate fps ($*) in $work ..."
    "${ff[@]}" -f lavfi -i "testsrc2=s=$size:r=$rate:d=$seconds" -f lavfi -i "sine=f=440:d=$seconds:sample_rate=48000" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$@" "$work/one.mp4"
    "${ff[@]}" -f lavfi -i "testsrc=s=$size:r=$rate:d=$seconds" -f lavfi -i "sine=f=660:d=$seconds:sample_rate=48000" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac 2 "$@" "$work/two.mp4"
}

# make_openh264 SECONDS SIZE: one.mp4 and two.mp4 made by openh264enc.
make_openh264() {
    local frames=$(($1 * 25)) w=${2%x*} h=${2#*x}
    echo "making two $1 s $2 clips with openh264enc in $work ..."
    for clip in one:ball:440 two:smpte:660; do
        IFS=: read -r name pattern tone <<<"$clip"
        gst-launch-1.0 -q videotestsrc num-buffers="$frames" pattern="$pattern" ! \
            "video/x-raw,width=$w,height=$h,framerate=25/1,format=I420" ! openh264enc gop-size=50 bitrate=8000000 ! \
            h264parse ! video/x-h264,stream-format=byte-stream ! filesink location="$work/$name.h264" >/dev/null
        "${ff[@]}" -r 25 -i "$work/$name.h264" -f lavfi -i "sine=f=$tone:d=$1:sample_rate=48000" -c:v copy \
            -c:a aac -ac 2 -shortest "$work/$name.mp4"
    done
}

# median_of LABEL COMMAND...: runs COMMAND $runs times, prints and keeps the median wall time.
declare -A median
median_of() {
    local label=$1
    shift
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        times+=("$(calc "$end - $start")")
    done
    median[$label]=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    printf '  %-34s median %7.3f s   (runs: %s)\n' "$label" "${median[$label]}" \
        "$(printf '%.3f ' "${times[@]}")"
}

# xfade SECONDS: the transition's last second of ONE.
xfade() {
    "${ff[@]}" -i "$work/one.mp4" -i "$work/two.mp4" -filter_complex \
        "[0:v][1:v]xfade=transition=wipeleft:duration=1:offset=$(($1 - 1))[v];[0:a][1:a]acrossfade=d=1[a]" \
        -map '[v]' -map '[a]' "${x264[@]}" "$work/xfade.mp4"
}
join() {
    "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join.mp4" --duration 1 \
        --preset veryfast --crf 23 --quiet
}
# The same job copying the video outside the transition.
join_copy() {
    local err=$work/copy.err
    "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join_copy.mp4" --duration 1 --copy --quiet 2>"$err"
    if [ -s "$err" ]; then cat "$err" >&2; exit 1; fi
}
plugin=$(find "$build" -name quadroll0r.so -print -quit)
melt_frei0r() {
    FREI0R_PATH="$(dirname "$plugin"):/usr/lib/frei0r-1" melt -quiet -profile "$1" \
        "$work/one.mp4" "$work/two.mp4" -mix 25 -mixer frei0r.quadroll0r "position=0=0;-1=1" -mixer mix:-1 \
        -consumer "avformat:$work/melt.mp4" vcodec=libx264 preset=veryfast crf=23 pix_fmt=yuv420p \
        acodec=aac ab=192k movflags=+faststart real_time=-1 2>/dev/null
}

# compare SECONDS PROFILE: the three tools on the inputs in $work.
compare() {
    median_of "ffmpeg xfade=wipeleft + acrossfade" xfade "$1"
    median_of "quadroll join" join
    median_of "quadroll join --copy" join_copy
    local have_melt=0
    if command -v melt >/dev/null && [ -n "$plugin" ]; then
        median_of "melt + frei0r plug-in" melt_frei0r "$2"
        have_melt=1
    fi
    printf '  join / xfade: %.3f\n' "$(calc "${median[quadroll join]} / ${median[ffmpeg xfade=wipeleft + acrossfade]}")"
    printf '  join --copy / xfade: %.3f (xfade / join --copy: %.1f)\n' \
        "$(calc "${median[quadroll join --copy]} / ${median[ffmpeg xfade=wipeleft + acrossfade]}")" \
        "$(calc "${median[ffmpeg xfade=wipeleft + acrossfade]} / ${median[quadroll join --copy]}")"
    [ $have_melt = 1 ] &&
        printf '  melt / xfade: %.3f\n' "$(calc "${median[melt + frei0r plug-in]} / ${median[ffmpeg xfade=wipeleft + acrossfade]}")"
    for f in xfade join join_copy; do
        frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
            -of csv=p=0 "$work/$f.mp4")
        echo "  $f.mp4: $frames frames"
    done
}

for job in $jobs; do
    case "$job" in
    5s)
        make_inputs 5 1920x1080
        echo "5 s + 5 s, 1080p ($runs runs each, one after the other):"
        compare 5 atsc_1080p_25
        echo "where the time goes (each stage alone, $runs runs each):"
        decode() { "${ff[@]}" -i "$work/one.mp4" -i "$work/two.mp4" -map 0:v -map 1:v -f null -; }
        decode_encode() {
            "${ff[@]}" -i "$work/one.mp4" -i "$work/two.mp4" -filter_complex "[0:v][1:v]concat=n=2:v=1:a=0[v]" \
                -map '[v]' -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -f null -
        }
        median_of "decode both clips" decode
        median_of "decode both + x264 veryfast" decode_encode
        printf '  so encoding 10 s of 1080p costs about %.3f s beyond decoding\n' \
            "$(calc "${median[decode both + x264 veryfast]} - ${median[decode both clips]}")"
        echo "join's own account (one run; waits overlap the children's work):"
        "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join.mp4" --duration 1 \
            --preset veryfast --crf 23 --quiet --timings 2>&1 >/dev/null | sed 's/^/  /'
        ;;
    60s)
        make_inputs 60 1920x1080
        echo "60 s + 60 s, 1080p:"
        compare 60 atsc_1080p_25
        ;;
    4k)
        make_inputs 10 3840x2160
        echo "10 s + 10 s, 2160p:"
        compare 10 uhdtv_2160p_25
        ;;
    10min)
        make_inputs 600 1920x1080
        echo "10 min + 10 min, 1080p:"
        compare 600 atsc_1080p_25
        ;;
    webm)
        make_inputs 5 1920x1080
        echo "join's output forms at their default quality and speed, 5 s + 5 s, 1080p:"
        for form in mp4 webm; do
            as_form() { "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join.$1" --quiet; }
            median_of "quadroll join -o .$form" as_form "$form"
        done
        printf '  .webm / .mp4: %.3f\n' "$(calc "${median[quadroll join -o .webm]} / ${median[quadroll join -o .mp4]}")"
        ;;
    kinds)
        join_default() {
            "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join_default.mp4" --duration 1 2>"$work/default.err"
        }
        join_no_copy() { "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join_no_copy.mp4" --duration 1 --no-copy; }
        for kind in ts90 ms zerolatency open13; do
            case "$kind" in
            ts90) make_kind 25 10 1920x1080 -g 50 -video_track_timescale 90000 ;;
            ms) make_kind 30000/1001 10 1920x1080 -g 60 -video_track_timescale 1000 ;;
            zerolatency) make_kind 25 10 1920x1080 -g 50 -tune zerolatency ;;
            open13) make_kind 25 10 1920x1080 -g 13 -bf 3 -x264-params open-gop=1:b-pyramid=normal ;;
            esac
            echo "$kind, 10 s + 10 s, 1080p:"
            median_of "ffmpeg xfade=wipeleft + acrossfade" xfade 10
            median_of "quadroll join (default)" join_default
            median_of "quadroll join --no-copy" join_no_copy
            echo "  join's line: $(cat "$work/default.err" 2>/dev/null || true)"
            printf '  default / --no-copy: %.3f   xfade / default: %.2f\n' \
                "$(calc "${median[quadroll join (default)]} / ${median[quadroll join --no-copy]}")" \
                "$(calc "${median[ffmpeg xfade=wipeleft + acrossfade]} / ${median[quadroll join (default)]}")"
        done
        ;;
    openh264)
        command -v gst-launch-1.0 >/dev/null || { echo "join_bench: openh264 needs gst-launch-1.0 (scripts/packages/gstreamer.txt)" >&2; exit 1; }
        make_openh264 30 1920x1080
        join_default() {
            "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join_default.mp4" --duration 1 2>"$work/default.err"
        }
        join_no_copy() { "$quadroll" join "$work/one.mp4" "$work/two.mp4" -o "$work/join_no_copy.mp4" --duration 1 --no-copy; }
        echo "openh264, 30 s + 30 s, 1080p:"
        median_of "ffmpeg xfade=wipeleft + acrossfade" xfade 30
        median_of "quadroll join (default)" join_default
        median_of "quadroll join --no-copy" join_no_copy
        echo "  join's line: $(cat "$work/default.err" 2>/dev/null || true)"
        printf '  xfade / default: %.2f   --no-copy / default: %.2f\n' \
            "$(calc "${median[ffmpeg xfade=wipeleft + acrossfade]} / ${median[quadroll join (default)]}")" \
            "$(calc "${median[quadroll join --no-copy]} / ${median[quadroll join (default)]}")"
        ;;
    *)
        echo "join_bench: unknown job '$job' (5s, 60s, 4k, 10min, webm, kinds, openh264)" >&2
        exit 2
        ;;
    esac
done
