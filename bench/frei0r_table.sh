#!/usr/bin/env bash
# Prints the frei0r rows of docs/performance.md's table: quadroll0r.so and
# Debian's xfade0r and cairoblend at 1280x720, 1920x1080 and 3840x2160,
# f0r_update2 frames back to back against memcpys of one RGBA frame
# (bench/frei0r_bench.cpp), each figure the median over separate runs with
# their range.
#
#   bench/frei0r_table.sh [--runs N] [--cpu C] [--compare PATH] [--keep DIR]
#
#   --runs N        separate runs of the benchmark process (default 3, at least 3)
#   --cpu C         the core every run is pinned to (default: the last one)
#   --compare PATH  another build's quadroll0r.so, measured batch for batch
#                   against this one in the same runs (the "other" rows)
#   --keep DIR      keep each run's JSON there (default: a temporary folder)
#
# Builds the release preset first. Takes about two minutes a run, more
# with --compare.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; }
name=frei0r_table.sh
runs=3
path_option=--compare
path_env=QUADROLL_F0R_COMPARE
source bench/table_runs.sh
table_options "$@"
table_runs quadroll_frei0r_bench

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "$(date -u +%Y-%m-%d), $model, $(nproc --all) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $runs runs pinned to core $cpu"
echo
# Per case: the median over the runs of each run's figure, and its range.
# Frei0rCompare rows give this build's ratio and the other build's, taken
# batch for batch.
jq -r -s '
  def med: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
  def f2: (. * 100 | round) / 100 | tostring | if test("\\.") then . else . + ".0" end
          | if test("\\.[0-9]$") then . + "0" else . end;
  def cell(k): (map(.[k]) | "\(med | f2) (\(min | f2)–\(max | f2))");
  [.[].benchmarks[] | (.name | split("/")) as $n | .kind = $n[0] | .size = $n[1]
   | .plugin = (if $n[0] == "Frei0rCompare" then "quadroll0r vs other" else $n[2] end)
   | .style = (if $n[0] == "Frei0rCompare" then $n[2] else $n[3] end)]
  | group_by([.size, .plugin, .style]) | sort_by(.[0].size | split("x")[0] | tonumber)
  | (["| frame | plug-in | style | × RGBA memcpy | frame ms | other build × memcpy |", "|---|---|---|---|---|---|"] | .[]),
    (.[] | "| \(.[0].size) | \(.[0].plugin) | \(.[0].style) | \(cell("ratio")) | \(map(.frame_ms) | med | f2) | \(if .[0].other_ratio then cell("other_ratio") else "" end) |")
' "$out"/run*.json
