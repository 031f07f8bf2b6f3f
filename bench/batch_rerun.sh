#!/usr/bin/env bash
# Wall time of rerunning a finished manifest with GNU parallel, the way
# docs/batch.md runs one: JOBS jobs (default 20), each a 1 s 640x360 join of
# two 3 s clips with sound into .mp4. The first run makes the outputs; the
# rerun (-n) finds every one there and skips it. Prints both times and the
# rerun's time per job; the rerun is repeated RUNS times (default 5) and
# the median reported.
#
#   bench/batch_rerun.sh [BUILD_DIR]       default build/release
#   JOBS=100 RUNS=3 bench/batch_rerun.sh
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
quadroll=$build/bin/quadroll
jobs=${JOBS:-20} runs=${RUNS:-5}
command -v parallel >/dev/null || { echo "batch_rerun: GNU parallel missing (Debian: parallel)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p clips out home
export HOME=$work/home  # parallel keeps its notes under $HOME
ffmpeg -loglevel error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 -t 3 \
    -c:v libx264 -preset veryfast -c:a aac -shortest clips/one.mp4
ffmpeg -loglevel error -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=frequency=660 -t 3 \
    -c:v libx264 -preset veryfast -c:a aac -shortest clips/two.mp4
for i in $(seq -w 1 "$jobs"); do printf 'join\tclips/one.mp4\tclips/two.mp4\tout/job%s.mp4\n' "$i"; done >manifest.tsv

run() {
    local start end
    start=$(date +%s.%N)
    parallel --will-cite --colsep '\t' "$quadroll" {1} {2} {3} -o {4} -n -q --json :::: manifest.tsv >results.jsonl
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
first=$(run)
[ "$(grep -c '"status":"done"' results.jsonl)" = "$jobs" ] || { cat results.jsonl >&2; exit 1; }
times=()
for _ in $(seq "$runs"); do
    times+=("$(run)")
    [ "$(grep -c '"status":"skipped"' results.jsonl)" = "$jobs" ] || { cat results.jsonl >&2; exit 1; }
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
printf 'jobs: %d on %d cores\nfirst run: %.2f s\nrerun (median of %d): %.3f s, %.1f ms a job\n' \
    "$jobs" "$(nproc)" "$first" "$runs" "$median" "$(awk -v m="$median" -v j="$jobs" 'BEGIN { print m * 1000 / j }')"
