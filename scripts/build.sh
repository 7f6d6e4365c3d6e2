#!/usr/bin/env bash
# Configures and builds Ondrel into ./build (or $ONDREL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${ONDREL_BUILD_DIR:-build}"
LAUNCHER=()
# A compiler cache makes rebuilds of unchanged files (other folders, later runs) nearly free.
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${ONDREL_BUILD_TYPE:-RelWithDebInfo}" "${LAUNCHER[@]}"
fi
cmake --build "$BUILD_DIR" -- -j"$(nproc)"
