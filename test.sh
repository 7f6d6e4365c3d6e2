#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
cd "${ONDREL_BUILD_DIR:-build}"
exec ctest --output-on-failure --timeout 600 -j"$(nproc)" "$@"
