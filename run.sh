#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ondrel with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
exec "${ONDREL_BUILD_DIR:-build}/ondrel" "$@"
