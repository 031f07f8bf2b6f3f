#!/usr/bin/env bash
# Runs the test stages in scripts/test.d and closes with one summary line
# over all ctest runs, "quadroll: N passed, F failed".
#
#   scripts/run-tests.sh [--serial] [STAGE...]
#
# A stage starts as soon as the stages named on its "# needs:" line have
# passed; the others run side by side, each with its output in
# build/test-logs/STAGE.log, printed whole when the stage ends. After a
# failure no further stage starts; those running finish, and the stages
# skipped are listed with the command that runs each alone. --serial (or
# QUADROLL_TEST_SERIAL=1) runs them one at a time in order, printing as
# they go. STAGE names (e.g. 30-asan) pick stages; the stages they need
# are not added.
#
# The job budget is CMAKE_BUILD_PARALLEL_LEVEL (default: every core); each
# stage gets a third of it for its build and its ctest run. Below 4 jobs
# the stages run one at a time unless QUADROLL_TEST_SERIAL=0.
set -euo pipefail
cd "$(dirname "$0")/.."

budget=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Side by side on a small machine, the sanitizer builds would only share
# its cores and memory.
serial=${QUADROLL_TEST_SERIAL:-$([ "$budget" -ge 4 ] && echo 0 || echo 1)}
picked=()
for arg in "$@"; do
    case "$arg" in
        --serial) serial=1 ;;
        -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "run-tests.sh: unknown option $arg" >&2; exit 2 ;;
        *)
            [ -f "scripts/test.d/$arg.sh" ] || { echo "run-tests.sh: no stage $arg in scripts/test.d" >&2; exit 2; }
            picked+=("$arg")
            ;;
    esac
done

stages=()
if [ ${#picked[@]} -gt 0 ]; then
    stages=("${picked[@]}")
else
    for file in scripts/test.d/*.sh; do stages+=("$(basename "$file" .sh)"); done
fi
declare -A needs=()
for name in "${stages[@]}"; do
    needs[$name]=$(sed -n 's/^# needs:[[:space:]]*//p' "scripts/test.d/$name.sh" | head -n 1)
done

if [ "$serial" = 1 ]; then
    share=$budget
else
    # About a third of the budget each: three heavy stages at once fill
    # the machine, and the lighter ones (Wine, qemu, a fuzzer) use less
    # than they are given.
    share=$(( (budget + 2) / 3 ))
    [ "$share" -ge 2 ] || share=2
fi
logs=build/test-logs
mkdir -p "$logs"

passed=0
failed=0
failed_stages=()
run_start=$(date +%s)
stage_seconds=0
declare -A state=()   # waiting, running, passed, failed
declare -A started=() pids=()
for name in "${stages[@]}"; do state[$name]=waiting; done

# Adds a finished stage's ctest lines ("N% tests passed, F tests failed
# out of T") to the totals and prints its closing line.
finish() {
    local name=$1 status=$2 f t
    while read -r f t; do
        failed=$((failed + f))
        passed=$((passed + t - f))
    done < <(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$logs/$name.log")
    local seconds=$(( $(date +%s) - started[$name] ))
    stage_seconds=$((stage_seconds + seconds))
    echo "=== $name: exit $status, $seconds s"
    if [ "$status" -eq 0 ]; then
        state[$name]=passed
    else
        state[$name]=failed
        failed_stages+=("$name")
    fi
}

# Whether every stage that `name` needs has passed (a need outside the
# picked stages is taken as met: its outputs are there or the stage says so).
ready() {
    local need
    for need in ${needs[$1]}; do
        [ -n "${state[$need]:-}" ] || continue
        [ "${state[$need]}" = passed ] || return 1
    done
}

stop_running() {
    local name
    for name in "${!pids[@]}"; do
        kill -TERM -- "-${pids[$name]}" 2>/dev/null || true
    done
    for name in "${!pids[@]}"; do
        wait "${pids[$name]}" 2>/dev/null || true
    done
}

if [ "$serial" = 1 ]; then
    for name in "${stages[@]}"; do
        ready "$name" || continue
        echo "=== $name"
        started[$name]=$(date +%s)
        set +e
        CMAKE_BUILD_PARALLEL_LEVEL=$share CTEST_PARALLEL_LEVEL=$share bash "scripts/test.d/$name.sh" 2>&1 | tee "$logs/$name.log"
        status=${PIPESTATUS[0]}
        set -e
        finish "$name" "$status"
        [ "$status" -eq 0 ] || break
    done
else
    # Each stage in a process group of its own, so that an interrupted run
    # stops it and everything it started.
    set -m
    trap 'stop_running; exit 130' INT
    trap 'stop_running; exit 143' TERM
    while :; do
        if [ ${#failed_stages[@]} -eq 0 ]; then
            for name in "${stages[@]}"; do
                [ "${state[$name]}" = waiting ] && ready "$name" || continue
                echo "--- $name started"
                started[$name]=$(date +%s)
                state[$name]=running
                CMAKE_BUILD_PARALLEL_LEVEL=$share CTEST_PARALLEL_LEVEL=$share \
                    bash "scripts/test.d/$name.sh" >"$logs/$name.log" 2>&1 </dev/null &
                pids[$name]=$!
            done
        fi
        [ ${#pids[@]} -gt 0 ] || break
        set +e
        wait -n -p done_pid "${pids[@]}"
        status=$?
        set -e
        for name in "${!pids[@]}"; do
            [ "${pids[$name]}" = "$done_pid" ] || continue
            unset "pids[$name]"
            echo "=== $name"
            cat "$logs/$name.log"
            finish "$name" "$status"
        done
    done
    trap - INT TERM
fi

echo "wall time $(( $(date +%s) - run_start )) s, the stages' own times summing to $stage_seconds s"
skipped=()
for name in "${stages[@]}"; do
    case "${state[$name]}" in waiting) skipped+=("$name") ;; esac
done
if [ ${#failed_stages[@]} -gt 0 ]; then
    echo "failed: ${failed_stages[*]} (logs in $logs/)"
    if [ ${#skipped[@]} -gt 0 ]; then
        echo "skipped after the failure; each runs alone with:"
        for name in "${skipped[@]}"; do echo "  bash scripts/test.d/$name.sh"; done
    fi
    echo "quadroll: $passed passed, $((failed > 0 ? failed : 1)) failed"
    exit 1
fi
echo "quadroll: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
