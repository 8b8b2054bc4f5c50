#!/usr/bin/env bash
# Builds the libFuzzer targets (every fuzz/<name>.cpp) with clang into
# build-fuzz/ (FUZZ_BUILD_DIR overrides) and runs each for a bounded time
# (FUZZ_SECONDS, default 60) on its seeds: the checked-in corpus
# fuzz/corpus/<name>/ (if any), the picture readers' test files and the
# seeds the target writes itself. Give target names to run only those.
# FUZZ_JOBS runs that many targets at once (default 1).
#
# Nothing in the source tree changes: each run works in
# build-fuzz/run/<name>/ (a copy of the corpus that the run may add to, its
# own home and temporary folder), and crashes are kept in
# build-fuzz/artifacts/<name>/. At the end a table gives every target's
# runs, coverage (edges) and corpus size.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
jobs="$(nproc)"
parallel="${FUZZ_JOBS:-1}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVAL_FUZZ=ON \
  -DBREVAL_TESTS=OFF -DBREVAL_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$top"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
# No new compile starts while the machine is already busy.
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}" -- -l "$((jobs + 2))"

summary="$build/fuzz-summary.txt"
rm -rf "$build/results"
mkdir -p "$build/results"
fuzz_one() {
  local t="$1"
  local work="$build/run/$t"
  local artifacts="$build/artifacts/$t"
  local log="$build/fuzz-$t.log"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/home" "$work/tmp" "$artifacts"
  if [ -d "$top/fuzz/corpus/$t" ]; then
    find "$top/fuzz/corpus/$t" -maxdepth 1 -type f -exec cp -t "$work/corpus" {} +
  fi
  # Everything a target writes stays in its work folder.
  local env=(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
       XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/tmp" TMPDIR="$work/tmp"
       QT_QPA_PLATFORM=offscreen
       # Undefined behaviour stops the run and leaves its input, as a memory
       # error does (the targets are built with checks that could go on).
       UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}")
  # Seeds made by the code itself (targets that know how write them here).
  (cd "$work" && env "${env[@]}" BREVAL_SEED_OUT="$work/corpus" "$build/fuzz/fuzz_$t" -runs=0 \
    "$work/corpus" >/dev/null 2>&1) || true
  local seeds
  seeds=$(find "$work/corpus" -type f | wc -l)
  local result=ok
  if ! (cd "$work" && env "${env[@]}" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus" 2>"$log"); then
    result=FAILED
  fi
  local runs edges corpus
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  corpus=$(find "$work/corpus" -type f | wc -l)
  {
    echo "== $t ($seconds s, $seeds seeds)"
    [ "$result" = ok ] || echo "   FAILED: see $log and $artifacts"
    tail -n 2 "$log" | sed 's/^/   /'
  }
  printf '%-22s %10s %8s %8s  %s\n' "$t" "${runs:--}" "${edges:--}" "$corpus" "$result" >"$build/results/$t"
  rm -rf "$work/tmp" "$work/home"
}

for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  fuzz_one "$t" &
done
wait

status=0
printf '%-22s %10s %8s %8s  %s\n' target runs edges corpus result >"$summary"
for t in "${targets[@]}"; do
  if [ -f "$build/results/$t" ]; then
    cat "$build/results/$t" >>"$summary"
    grep -q ' ok$' "$build/results/$t" || status=1
  else
    printf '%-22s %10s %8s %8s  %s\n' "$t" - - - FAILED >>"$summary"
    status=1
  fi
done
echo
cat "$summary"
exit $status
