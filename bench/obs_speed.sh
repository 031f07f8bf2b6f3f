#!/usr/bin/env bash
# The OBS speed table of docs/obs.md: a canvas frame with our transition
# (each path plain, and mirrored with alpha kept) beside the stock fade and
# swipe and a cut, at 1280x720 and 1920x1080, on Mesa's llvmpipe under an
# Xvfb of its own, the whole process pinned to one core, one llvmpipe thread.
#
#   bench/obs_speed.sh [--cpu C] [--runs N] [--seconds S]
#
# Builds the release preset first. Takes about 5 minutes with the defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=$(($(nproc --all) - 1))
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cpu) cpu=$2; shift 2 ;;
        --runs|--seconds) args+=("$1" "$2"); shift 2 ;;
        *) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
scripts/build-release.sh >/dev/null
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1
# Mesa keeps a shader cache and GLib its settings under the home folder:
# a temporary one instead.
mkdir -p "$work/home"
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
taskset -c "$cpu" build/release/bin/obs_bench "${args[@]}" 2>"$work/obs.log" || { tail -20 "$work/obs.log" >&2; exit 1; }
