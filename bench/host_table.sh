#!/usr/bin/env bash
# Prints the host table of docs/performance.md: frames from freshly written
# pictures against a copy of such pictures (bench/host_bench.cpp), the
# module's 3-byte frames and the frei0r plug-in's RGBA ones, on 4 KB and
# 2 MB pages; each figure the median over separate processes, with their
# range. With --other, that build's processes take turns with this one's
# (this, other, this, other, ...), so both see the same moments of a
# shared machine.
#
#   bench/host_table.sh [--runs N] [--cpu C] [--other DIR] [--threads LIST] [--keep DIR]
#
#   --runs N        processes per build (default 5, at least 3)
#   --cpu C         the core the single-threaded rows are pinned to (default: the last one)
#   --other DIR     a folder holding another build's quadroll.so and quadroll0r.so
#   --threads LIST  also the table of N hosts side by side, the processes
#                   pinned to the cores LIST (taskset's form, e.g. 6-14:
#                   eight threads and the one that drives them)
#   --keep DIR      keep each process's JSON there (default: a temporary folder)
#
# Builds the release preset first. Takes about 75 s a process, the thread
# table about 60 s more.
set -euo pipefail
cd "$(dirname "$0")/.."

name=host_table.sh
die() { echo "$name: $*" >&2; exit 2; }
usage() { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; }

runs=5
cpu=$(($(nproc --all) - 1))
other=
threads=
keep=
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) [ $# -ge 2 ] || die "--runs needs a number"; runs=$2; shift 2 ;;
        --cpu) [ $# -ge 2 ] || die "--cpu needs a core number"; cpu=$2; shift 2 ;;
        --other) [ $# -ge 2 ] || die "--other needs a folder"; other=$2; shift 2 ;;
        --threads) [ $# -ge 2 ] || die "--threads needs a list of cores"; threads=$2; shift 2 ;;
        --keep) [ $# -ge 2 ] || die "--keep needs a folder"; keep=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; die "unknown argument: $1" ;;
    esac
done
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 3 ] || die "--runs must be a number of at least 3"
[[ "$cpu" =~ ^[0-9]+$ ]] || die "--cpu must be a core number"
[ -z "$threads" ] || [[ "$threads" =~ ^[0-9,-]+$ ]] || die "--threads must be a list of cores such as 6-14"
if [ -n "$other" ]; then
    [ -f "$other/quadroll.so" ] && [ -f "$other/quadroll0r.so" ] || die "$other must hold quadroll.so and quadroll0r.so"
    other=$(cd "$other" && pwd)
fi
command -v jq >/dev/null || die "needs jq (apt-get install jq)"
command -v taskset >/dev/null || die "needs taskset (util-linux)"

scripts/build-release.sh
program=build/release/bin/quadroll_host_bench
[ -x "$program" ] || die "$program was not built (see scripts/packages/bench.txt)"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    out=$keep
else
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi

# One process of one build: `this` or `other`.
run() {
    local build=$1 i=$2 cores=$3 filter=$4 kind=$5
    local module= f0r=
    if [ "$build" = other ]; then
        module=$other/quadroll.so
        f0r=$other/quadroll0r.so
    fi
    echo "$kind: run $i of $runs, $build build, cores $cores..." >&2
    QUADROLL_MODULE=$module QUADROLL_F0R=$f0r taskset -c "$cores" "$program" --benchmark_filter="$filter" \
        --benchmark_format=json --benchmark_out_format=json --benchmark_out="$out/$kind.$build.$i.json" >/dev/null
}
builds=this
[ -z "$other" ] || builds="this other"
for ((i = 1; i <= runs; ++i)); do
    for b in $builds; do run "$b" "$i" "$cpu" '^Host(Rgba)?/' host; done
done
if [ -n "$threads" ]; then
    for ((i = 1; i <= runs; ++i)); do
        for b in $builds; do run "$b" "$i" "$threads" '^HostThreads/' threads; done
    done
fi

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
family=$(sed -n 's/^cpu family[[:space:]]*: //p' /proc/cpuinfo | head -1)
l3=$(cat /sys/devices/system/cpu/cpu0/cache/index3/size 2>/dev/null || echo "?")
echo "$(date -u +%Y-%m-%d), $model (family $family), L3 $l3, $(nproc --all) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$runs processes per build; single-threaded rows pinned to core $cpu${threads:+, thread rows to cores $threads}"
[ -z "$other" ] || echo "other build: $other"
echo

# Each process's figure per case, then per case and build the median and
# range over the processes.
table() {
    local kind=$1 header=$2 columns=$3
    jq -r -s --arg header "$header" --arg columns "$columns" '
      def med: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
      def f2: (. * 100 | round) / 100 | tostring | if test("\\.") then . else . + ".0" end
              | if test("\\.[0-9]$") then . + "0" else . end;
      def cell: if length == 0 then "—" else "\(map(.ratio) | med | f2) (\(map(.ratio) | min | f2)–\(map(.ratio) | max | f2))" end;
      [.[] | .build as $b | .benchmarks[] | .build = $b
       | .form = (.name | split("/")[0])
       | .case = (.name | split("/")[1:4] | join("/"))]
      | group_by(.case)
      | sort_by(.[0].case | split("/") | (.[0] | split("x")[0] | tonumber) as $width
                | if .[2] == "4K" or .[2] == "2M" then [(if .[2] == "4K" then 0 else 1 end), $width, .[1]]
                  else [$width, .[1], (.[2] | sub("threads:"; "") | tonumber)] end)
      | ($header | split(";") | .[]),
        (.[] | . as $group | (.[0].case | split("/")) as $c
         | [$columns | split(",")[] | split(":") as [$form, $build]
            | ($group | map(select(.form == $form and .build == $build)) | cell)] as $cells
         | "| \($c[0]) | \($c[1]) | \($c[2] | sub("threads:"; "")) | \($cells | join(" | ")) |")
    ' $(for f in "$out/$kind".*.json; do
            b=$(basename "$f" | cut -d. -f2)
            tmp="$out/tagged.$(basename "$f")"
            jq --arg b "$b" '.build = $b' "$f" >"$tmp"
            echo "$tmp"
        done)
    rm -f "$out"/tagged.*
}
if [ -z "$other" ]; then
    table host "| size | style | pages | module, 3-byte | frei0r, RGBA |;|---|---|---|---|---|" \
        "Host:this,HostRgba:this"
else
    table host "| size | style | pages | module, 3-byte | other build | frei0r, RGBA | other build |;|---|---|---|---|---|---|---|" \
        "Host:this,Host:other,HostRgba:this,HostRgba:other"
fi
if [ -n "$threads" ]; then
    echo
    if [ -z "$other" ]; then
        table threads "| size | style | threads | N frames / N copies |;|---|---|---|---|" "HostThreads:this"
    else
        table threads "| size | style | threads | N frames / N copies | other build |;|---|---|---|---|---|" \
            "HostThreads:this,HostThreads:other"
    fi
fi
