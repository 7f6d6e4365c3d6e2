#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-fuzz (or $ONDREL_FUZZ_BUILD_DIR) and runs one of them.
#
#   scripts/fuzz.sh                                   # build only
#   scripts/fuzz.sh fuzz_registryfile -max_total_time=600 [more libFuzzer options]
#
# New inputs go to build-fuzz/corpus/<target> (the seeds in fuzz/corpus/<target> are read, not
# changed); a crashing input is saved in build-fuzz/artifacts/ and can be replayed with
# "build-fuzz/fuzz/<target> FILE" or, in the normal build, "build/fuzz/<target> FILE".
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${ONDREL_FUZZ_BUILD_DIR:-build-fuzz}"
./scripts/install-deps.sh --fuzz
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DONDREL_FUZZ=ON -DONDREL_BUILD_TESTS=OFF -DONDREL_BUILD_BENCHMARKS=OFF "${LAUNCHER[@]}"
fi
cmake --build "$BUILD_DIR" --target ondrel_fuzzers -- -j"$(nproc)"

[ $# -eq 0 ] && exit 0
target="$1"
shift
work="$BUILD_DIR/corpus/$target"
mkdir -p "$work" "$BUILD_DIR/artifacts"
export QT_QPA_PLATFORM=offscreen
# Targets that read files write them to the temporary folder for every input: memory is faster.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
exec "$BUILD_DIR/fuzz/$target" -artifact_prefix="$BUILD_DIR/artifacts/$target-" "$@" "$work" "fuzz/corpus/$target"
