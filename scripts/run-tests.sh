#!/usr/bin/env bash
# Runs every test stage in scripts/test.d in order, stops at the first that
# fails, and closes with one summary line over all ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for stage in scripts/test.d/*.sh; do
    name=$(basename "$stage" .sh)
    echo "=== $name"
    start=$(date +%s)
    set +e
    bash "$stage" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    # ctest closes with "N% tests passed, F tests failed out of T".
    while read -r f t; do
        failed=$((failed + f))
        passed=$((passed + t - f))
    done < <(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log")
    echo "=== $name: exit $status, $(( $(date +%s) - start )) s"
    if [ "$status" -ne 0 ]; then
        echo "quadroll: $passed passed, $((failed > 0 ? failed : 1)) failed"
        exit 1
    fi
done
echo "quadroll: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
