#!/bin/sh
# Builds the fuzz targets and runs each on its seed corpus:
#
#     fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]
#
# BUILD_DIR is configured with clang++-16 and -DQOR_FUZZ=ON when it is not yet.
# Every target (all of them unless some are named, e.g. fuzz_mcmfont) runs for
# SECONDS (default 20) with its dictionary; inputs that add coverage collect in
# BUILD_DIR/fuzz-corpus/<target>, inputs that crash, leak or time out in
# BUILD_DIR/fuzz-artifacts/, the output in BUILD_DIR/fuzz-logs/. Prints one line
# per target (executions, edges covered, features, corpus) and exits non-zero
# when any target found something. Long runs: nice -n 19 fuzz/run.sh build-fuzz 600.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS] [TARGET...]}
seconds=${2:-20}
[ $# -ge 2 ] && shift 2 || shift $#

if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=""
    command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
    cmake -S "$here/.." -B "$build" $generator -DCMAKE_CXX_COMPILER=clang++-16 -DQOR_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target fuzzers -j2

targets="$*"
[ -z "$targets" ] && targets=$(cd "$here/corpus" && ls | sed 's/^/fuzz_/')
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
# Leaks are findings; the suppressions name allocations Qt keeps for the process's life.
export LSAN_OPTIONS="suppressions=$here/../tests/lsan-qt.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=""
for target in $targets; do
    name=${target#fuzz_}
    corpus="$build/fuzz-corpus/$name"
    log="$build/fuzz-logs/$name.log"
    mkdir -p "$corpus"
    dict=""
    [ -f "$here/dict/$name.dict" ] && dict="-dict=$here/dict/$name.dict"
    status=ok
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$name-" $dict "$corpus" "$here/corpus/$name" >"$log" 2>&1 \
        || { status="FOUND SOMETHING (see $log)"; failed="$failed $target"; }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(echo "$last" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.*corp: \([0-9]*\)\/.*/\1/p')
    printf '%-26s %5ss %11s runs  cov %5s  ft %6s  corpus %5s  rss %5s MB  %s\n' \
        "$target" "$seconds" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "${rss:-?}" "$status"
done
[ -z "$failed" ] || { echo "fuzz: findings in$failed" >&2; exit 1; }
