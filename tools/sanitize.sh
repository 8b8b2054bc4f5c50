#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UBSan into build-sanitize/
# (SANITIZE_BUILD_DIR overrides) and runs every test there. Any finding
# stops the test that made it, so a clean run means no finding at all.
#   tools/sanitize.sh            build and run every test
#   tools/sanitize.sh -R Store   build, then pass the arguments to ctest
# SANITIZE_JOBS sets the parallel compiles and tests (default: the cores);
# no new compile starts while the machine's load is above the cores + 2.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$top/build-sanitize}"
jobs="${SANITIZE_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBREVAL_TESTS=ON -DBREVAL_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel "$jobs" -- -l "$(($(nproc) + 2))"

export QT_QPA_PLATFORM=offscreen
# Qt's own libraries are not instrumented: what they keep until exit is not
# ours to find, so leaks are not checked.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
