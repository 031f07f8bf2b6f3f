# The request fuzzer, then the host program's picture readers, each for a
# bounded time over its committed seed corpus (fuzz/corpus,
# fuzz/picture_corpus). FUZZ_SECONDS and PICTURE_FUZZ_SECONDS change the
# times; new inputs go to scratch folders under build/, never into the
# committed corpora. A finding stops a run and fails the stage, leaving the
# input as build/fuzz/findings/crash-* (or timeout-*, oom-*).
set -euo pipefail
seconds=${FUZZ_SECONDS:-60}
picture_seconds=${PICTURE_FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
findings=build/fuzz/findings
mkdir -p "$findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# run_fuzzer NAME WORK CORPUS FLAGS...: one fuzzer over its committed seeds, new
# inputs into WORK (emptied first), its report into WORK.log. The
# per-input progress lines are dropped; the start, the end and the final
# statistics stay.
run_fuzzer() {
    local name=$1 work=$2 corpus=$3 status
    shift 3
    rm -rf "$work"
    mkdir -p "$work"
    set +e
    "build/fuzz/bin/$name" "$@" -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$work" "$corpus" 2>&1 | grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' >"$work.log"
    status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] || { echo "$name: finding, see $findings" >>"$work.log"; return 1; }
}

# The two fuzzers side by side, one core each, for their full times; each
# report is printed whole when both have ended. A stage stopped early
# stops both (each a child of its subshell).
requests= pictures=
stop_fuzzers() {
    local p
    for p in $requests $pictures; do
        pkill -TERM -P "$p" 2>/dev/null || true
        kill "$p" 2>/dev/null || true
    done
}
trap stop_fuzzers EXIT
run_fuzzer fuzz_apply_effect build/fuzz/corpus-work fuzz/corpus -max_total_time="$seconds" -max_len=64 -timeout=20 &
requests=$!
# Pictures: files up to 16 KiB; a decode that takes 10 s is a finding (a
# hang), so is one that needs more than 2 GiB.
run_fuzzer fuzz_picture_readers build/fuzz/picture-corpus-work fuzz/picture_corpus -max_total_time="$picture_seconds" \
    -max_len=16384 -timeout=10 &
pictures=$!
status=0
wait "$requests" || status=1
wait "$pictures" || status=1
cat build/fuzz/corpus-work.log build/fuzz/picture-corpus-work.log
exit "$status"
