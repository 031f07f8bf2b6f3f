#!/usr/bin/env bash
# Prints the speed table of docs/performance.md: every size, style and
# direction rendered back to back (one picture set, and four rotating),
# each figure the median over separate runs with their range.
#
#   bench/speed_table.sh [--runs N] [--cpu C] [--module PATH] [--keep DIR]
#
#   --runs N       separate runs of the benchmark process (default 5, at least 3)
#   --cpu C        the core every run is pinned to (default: the last one)
#   --module PATH  measure that quadroll.so instead of this tree's release build
#   --keep DIR     keep each run's JSON there (default: a temporary folder)
#
# Builds the release preset first. Takes about 25 s a run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; }
name=speed_table.sh
runs=5
path_option=--module
path_env=QUADROLL_MODULE
source bench/table_runs.sh
table_options "$@"
table_runs quadroll_bench --benchmark_filter='^(BackToBack|Rotating)/'

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
family=$(sed -n 's/^cpu family[[:space:]]*: //p' /proc/cpuinfo | head -1)
l3=$(cat /sys/devices/system/cpu/cpu0/cache/index3/size 2>/dev/null || echo "?")
echo "$(date -u +%Y-%m-%d), $model (family $family), L3 $l3, $(nproc --all) cores, $runs runs pinned to core $cpu"
echo
# Per case: the median over the runs of each run's figure, and its range.
jq -r -s '
  def med: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  def f2: (. * 100 | round) / 100 | tostring | if test("\\.") then . else . + ".0" end
          | if test("\\.[0-9]$") then . + "0" else . end;
  def cell(k): (map(.[k]) | "\(med | f2) (\(min | f2)–\(max | f2))");
  [.[].benchmarks[] | .case = (.name | split("/")[1:4] | join("/")) | .kind = (.name | split("/")[0])]
  | group_by(.case) | sort_by(.[0].case | split("x")[0] | tonumber)
  | (["| size | style | direction | back to back | slowest frame | four rotating sets | memcpy GB/s |",
      "|---|---|---|---|---|---|---|"] | .[]),
    (.[] | (map(select(.kind == "BackToBack"))) as $b | (map(select(.kind == "Rotating"))) as $r
     | (.[0].case | split("/")) as $c
     | "| \($c[0]) | \($c[1]) | \($c[2]) | \($b | cell("ratio")) | \($b | cell("slowest")) | \($r | cell("ratio")) | \($b | map(.memcpy_GBps) | med | round) |")
' "$out"/run*.json
