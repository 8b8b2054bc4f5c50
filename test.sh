#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   ./test.sh
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export QT_QPA_PLATFORM=offscreen
"$top/tools/setup.sh"
"$top/tools/build.sh"
build="${BUILD_DIR:-$top/build}"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
