#!/usr/bin/env bash
# Where decode time goes: runs the decode benchmarks under callgrind, counting only the decode
# loop (start-up, dynamic linking and benchmark set-up are left out), and prints for each family
# the functions that cost most, by their own instructions and with what they call.
#
#   scripts/profile-decode.sh [FAMILY ...]
#
#   FAMILY  StandardInquiry, Vpd83, SenseData, LogSense64K, EveryOperationCode (default: all),
#           through the dispatcher (the command line's full decode)
#
# Profiles stay in build/profile/callgrind.<family>.out for kcachegrind or callgrind_annotate.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in valgrind callgrind_annotate; do
    command -v "$tool" >/dev/null || { echo "profile-decode: $tool is missing (apt-get install valgrind)" >&2; exit 2; }
done
families=("$@")
if [ ${#families[@]} -eq 0 ]; then
    families=(StandardInquiry Vpd83 SenseData LogSense64K EveryOperationCode)
fi

cmake --preset default >/dev/null
cmake --build --preset default --target bench_decode
out=build/profile
mkdir -p "$out"
for family in "${families[@]}"; do
    profile="$out/callgrind.$family.out"
    valgrind --tool=callgrind --toggle-collect='*Run(benchmark::State*' --callgrind-out-file="$profile" \
        build/bench/bench_decode --benchmark_filter="^BM_$family/1\$" --benchmark_min_time=0.1 \
        >"$out/$family.log" 2>&1 || { cat "$out/$family.log" >&2; exit 1; }
    echo "== $family: own cost"
    callgrind_annotate --inclusive=no "$profile" | grep -E '^ *[0-9,]+ \(' | head -n 16 | cut -c1-160
    echo "== $family: with callees"
    callgrind_annotate --inclusive=yes "$profile" | grep -E '^ *[0-9,]+ \(' | head -n 16 | cut -c1-160
done
