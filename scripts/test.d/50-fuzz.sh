# The request fuzzer for a bounded time over the committed seed corpus.
# FUZZ_SECONDS changes the time; new inputs it finds go to a scratch folder
# under build/, never into fuzz/corpus. A finding stops it and fails the
# stage, leaving the input as build/fuzz/findings/crash-*.
set -euo pipefail
seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work=build/fuzz/corpus-work
findings=build/fuzz/findings
rm -rf "$work"
mkdir -p "$work" "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The per-input progress lines are dropped; the start, the end and the final
# statistics stay.
set +e
build/fuzz/bin/fuzz_apply_effect -max_total_time="$seconds" -max_len=64 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" fuzz/corpus 2>&1 |
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || { echo "fuzz_apply_effect: finding, see $findings" >&2; exit 1; }
