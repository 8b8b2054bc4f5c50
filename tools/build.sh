#!/usr/bin/env bash
# Configures and builds everything into build/ (BUILD_DIR overrides).
# Extra arguments go to cmake --build (e.g. --target store_tests).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$top/build}"
jobs="$(nproc)"
generator=()
native=()
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/Makefile" ]; then
  generator=(-G Ninja)
  # Start no new compile while the machine is already busy.
  native=(-- -l "$((jobs + 2))")
fi
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --parallel "$jobs" "$@" "${native[@]}"
