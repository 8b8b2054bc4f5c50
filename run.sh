#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program:
#   ./run.sh [course.qxc]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/tools/setup.sh"
"$top/tools/build.sh" --target brevalincoursia
exec "${BUILD_DIR:-$top/build}/app/brevalincoursia" "$@"
