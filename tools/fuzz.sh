#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (FUZZ_BUILD_DIR
# overrides) and runs each for a bounded time (FUZZ_SECONDS, default 60).
# Crashes are kept in fuzz-artifacts/<target>/. Give target names to run
# only those.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVAL_FUZZ=ON \
  -DBREVAL_TESTS=OFF -DBREVAL_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$top"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$top/fuzz-artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  # Seeds made by the code itself (targets that know how write them here).
  BREVAL_SEED_OUT="$corpus" "$build/fuzz/fuzz_$t" -runs=0 "$corpus" >/dev/null 2>&1 || true
  echo "== $t ($seconds s)"
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$artifacts/" "$corpus" 2>"$build/fuzz-$t.log"; then
    echo "   FAILED: see $build/fuzz-$t.log and $artifacts"
    status=1
  else
    tail -n 2 "$build/fuzz-$t.log" | sed 's/^/   /'
  fi
done
exit $status
