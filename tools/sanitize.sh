#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UBSan into build-sanitize/
# (SANITIZE_BUILD_DIR overrides) and runs every test there. Any finding
# stops the test that made it, so a clean run means no finding at all.
#   tools/sanitize.sh            build and run every test
#   tools/sanitize.sh -R Store   build, then pass the arguments to ctest
# SANITIZE_JOBS sets the parallel compiles and tests (default: the cores);
# no new compile starts while the machine's load is above the cores + 2.
# SANITIZE_TARGETS (names separated by spaces) builds only those targets,
# for a run of their tests only (pass a -R that picks them).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$top/build-sanitize}"
jobs="${SANITIZE_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBREVAL_TESTS=ON -DBREVAL_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# The sanitizers' settings hold for the build too: the tests are listed by
# running each test program once when it is linked.
export QT_QPA_PLATFORM=offscreen
# tools/sanitize/asan.supp names the few calls made inside libraries
# outside this tree that the checks stop at, with why each is not ours.
# Leaks are faults like any other; tools/sanitize/lsan.supp names the
# libraries outside this tree whose process-long caches are reported, with
# why each is not ours. Allocations are traced through the system libraries
# too (built without frame pointers), so that those entries can match.
export ASAN_OPTIONS="suppressions=$top/tools/sanitize/asan.supp:detect_leaks=1:fast_unwind_on_malloc=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$top/tools/sanitize/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# tools/sanitize/ubsan.supp names the UBSan findings on objects of the web
# engine that are not ours; only the tests that load the engine add it
# (tests/SanitizerTests.cmake).
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Programs the tests start on an X server of their own run there without
# OpenGL: Mesa's software OpenGL compiles with LLVM, which registers its
# unwind tables under the unwinder's lock, and the sanitizer's stack traces
# on malloc take that lock too; such a process hangs.
export QT_XCB_GL_INTEGRATION="${QT_XCB_GL_INTEGRATION:-none}"
targets=()
for t in ${SANITIZE_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$jobs" "${targets[@]}" -- -l "$(($(nproc) + 2))"

cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
