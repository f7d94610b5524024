#!/bin/sh
# Line and branch coverage that a fuzz corpus reaches in the code each target reads with:
#
#     fuzz/coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT [TARGET...]
#
# Builds the fuzz targets with clang's source-based coverage in COVERAGE_BUILD_DIR
# (configured on first use), runs each once over CORPUS_ROOT/<name> and its seeds
# (no fuzzing), and prints llvm-cov's report for the sources that target exists
# for. CORPUS_ROOT is a fuzz build's fuzz-corpus folder, e.g. build-fuzz/fuzz-corpus.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:?usage: fuzz/coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT [TARGET...]}
corpora=${2:?usage: fuzz/coverage.sh COVERAGE_BUILD_DIR CORPUS_ROOT [TARGET...]}
shift 2
llvm=/usr/lib/llvm-16/bin

if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=""
    command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
    cmake -S "$root" -B "$build" $generator -DCMAKE_CXX_COMPILER=clang++-16 -DQOR_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
        -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" -DCMAKE_SHARED_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
fi
cmake --build "$build" --target fuzzers -j2

# The sources each target is there for.
sources() {
    case $1 in
    linkframes) echo link/frameparser.cpp link/frame.cpp link/osdparameters.cpp common/crc16.cpp ;;
    loaderreplies) echo bootflash/loaderprotocol.cpp bootflash/bootflashlib.cpp ;;
    mcmfont) echo pages/mcmfontreader.cpp ;;
    updateconfig | packages) echo update/updateconfig.cpp ;;
    firmwarefile) echo bootflash/flashloaderrun.cpp bootflash/bootflashlib.cpp bootflash/loaderprotocol.cpp ;;
    moduleresponder) echo tools/osdsim/moduleresponder.cpp link/frameparser.cpp ;;
    bootloaderresponder) echo tools/osdsim/bootloaderresponder.cpp ;;
    trafficrecord) echo diagnostics/trafficrecordtext.cpp diagnostics/recordedreplies.cpp diagnostics/trafficrecord.cpp diagnostics/trafficentry.cpp ;;
    channelheader) echo diagnostics/diagnosticschannelwire.cpp ;;
    esac
}

targets="$*"
[ -z "$targets" ] && targets=$(cd "$here/corpus" && ls | sed 's/^/fuzz_/')
for target in $targets; do
    name=${target#fuzz_}
    profiles="$build/fuzz-profiles/$name"
    rm -rf "$profiles" && mkdir -p "$profiles"
    mkdir -p "$corpora/$name"
    LLVM_PROFILE_FILE="$profiles/%p.profraw" "$build/fuzz/$target" -runs=0 \
        "$corpora/$name" "$here/corpus/$name" >/dev/null 2>&1
    "$llvm/llvm-profdata" merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata"
    files=""
    for source in $(sources "$name"); do files="$files $root/$source"; done
    # The loader's library is shared: its counters live in its own object.
    objects=""
    case $name in loaderreplies | firmwarefile) objects="-object $build/bin/libBootflash.so" ;; esac
    echo "== $target"
    # Per function: lines, missed, cover, branches, missed, cover.
    "$llvm/llvm-cov" report -show-functions "$build/fuzz/$target" $objects \
        -instr-profile="$profiles/merged.profdata" $files | c++filt \
        | awk '/^File/ { next } /^Name|^---|^$/ { next } /^TOTAL/ { next }
               { n = NF; name = $1; for (i = 2; i <= n - 9; i++) name = name " " $i
                 sub(/\(.*/, "", name); sub(/^.*\.cpp:/, "", name)
                 printf "  %-48.48s lines %4s missed %3s %8s   branches %4s missed %3s %8s\n",
                 name, $(n-5), $(n-4), $(n-3), $(n-2), $(n-1), $n }' 
done
