#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`) and runs each of them, one after the other, from its
# corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [-t SECONDS | -r RUNS] [-m] [-l MAX_LEN] [TARGET ...]
#
#   -t SECONDS  run each target this long (default 60)
#   -r RUNS     run each target for this many executions instead (what CI does)
#   -m          afterwards merge what the run found into fuzz/corpus/<target>/, minimised
#   -l MAX_LEN  longest input to try (default 16384)
#   TARGET      plugin-master, plugin-type-all, ... (default: every target that was built)
#
# New inputs collect in build-fuzz/corpus/<target>/, crashes, leaks and time-outs in
# build-fuzz/artifacts/<target>/; the script fails when a target reports one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
runs=""
merge=0
max_len=16384
while getopts "t:r:ml:" option; do
    case "$option" in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    m) merge=1 ;;
    l) max_len=$OPTARG ;;
    *) sed -n '2,16p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
build=build-fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    mapfile -t targets <"$build/fuzz/fuzzers.txt"
fi

if [ -n "$runs" ]; then
    limit=(-runs="$runs")
else
    limit=(-max_total_time="$seconds")
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
    seeds="fuzz/corpus/$target"
    found="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$seeds" "$found" "$artifacts"
    echo "fuzz: $target" >&2
    # Single process: the machine is shared, and one job is what a regression run needs.
    "$build/fuzz/fuzz-$target" "${limit[@]}" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$found" "$seeds"
    if [ "$merge" -eq 1 ]; then
        merged=$(mktemp -d)
        # libFuzzer cuts merged inputs to -max_len: a short -l must not shorten the seeds.
        "$build/fuzz/fuzz-$target" -merge=1 -max_len=$((max_len > 16384 ? max_len : 16384)) \
            "$merged" "$seeds" "$found"
        rm -f "$seeds"/*
        cp "$merged"/* "$seeds"/
        rm -rf "$merged"
    fi
done
