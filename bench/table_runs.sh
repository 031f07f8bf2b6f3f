# table_runs.sh - what the table scripts share (sourced, not run): their
# options, the release build, and the pinned runs of one benchmark program.
#
# The sourcing script sets `name`, `runs` (its default count), `path_option`
# (its option naming another build's file, e.g. --module) and `path_env`
# (the variable that hands that file to the program), and defines usage.
# Then:
#   table_options "$@"          parses --runs, --cpu, --keep and path_option
#                               into runs, cpu, keep and path
#   table_runs PROGRAM ARGS...  builds the release preset, then runs
#                               build/release/bin/PROGRAM $runs times pinned
#                               to core $cpu, JSON into $out/run1.json ...
die() { echo "$name: $*" >&2; exit 2; }

table_options() {
    cpu=$(($(nproc --all) - 1))
    path=
    keep=
    while [ $# -gt 0 ]; do
        case "$1" in
            --runs) [ $# -ge 2 ] || die "--runs needs a number"; runs=$2; shift 2 ;;
            --cpu) [ $# -ge 2 ] || die "--cpu needs a core number"; cpu=$2; shift 2 ;;
            --keep) [ $# -ge 2 ] || die "--keep needs a folder"; keep=$2; shift 2 ;;
            "$path_option") [ $# -ge 2 ] || die "$path_option needs a path"; path=$2; shift 2 ;;
            -h|--help) usage; exit 0 ;;
            *) usage >&2; die "unknown argument: $1" ;;
        esac
    done
    [[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 3 ] || die "--runs must be a number of at least 3"
    [[ "$cpu" =~ ^[0-9]+$ ]] || die "--cpu must be a core number"
    command -v jq >/dev/null || die "needs jq (apt-get install jq)"
    command -v taskset >/dev/null || die "needs taskset (util-linux)"
    [ -z "$path" ] || [ -f "$path" ] || die "no such file: $path"
}

table_runs() {
    local program=build/release/bin/$1
    shift
    scripts/build-release.sh
    [ -x "$program" ] || die "$program was not built (see scripts/packages/bench.txt)"
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        out=$keep
    else
        out=$(mktemp -d)
        trap 'rm -rf "$out"' EXIT
    fi
    for ((i = 1; i <= runs; ++i)); do
        echo "run $i of $runs on core $cpu..." >&2
        env "$path_env=$path" taskset -c "$cpu" "$program" "$@" --benchmark_format=json \
            --benchmark_out_format=json --benchmark_out="$out/run$i.json" >/dev/null
    done
}
