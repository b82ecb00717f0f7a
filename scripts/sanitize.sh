#!/usr/bin/env bash
# Builds the program, its tests and the fuzz targets under AddressSanitizer and
# UndefinedBehaviorSanitizer in their own folder (clang), runs every test there, then runs each
# fuzz target of fuzz/ for FUZZ_SECONDS (default 60) of its own CPU time from its seeds.
# Extra arguments go to ctest (-R name, ...); FUZZ_SECONDS=0 leaves the fuzzing out.
#
#   scripts/sanitize.sh            SANITIZE_BUILD_DIR (default build-sanitize/) next to the normal build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$top/build-sanitize}
"$top/scripts/setup.sh"
"$top/scripts/sanitize-configure.sh" "$build"
cmake --build "$build" -- -j"$(nproc)"
# Leaks are reported too; a report ends the process with an error, which fails its test.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
(cd "$build" && ctest --output-on-failure -j"$(nproc)" "$@")

seconds=${FUZZ_SECONDS:-60}
[[ "$seconds" == 0 ]] && exit 0
failed=()
for source in "$top"/fuzz/fuzz_*.cpp; do
  target=$(basename "$source" .cpp)
  log=$build/fuzz-$target.log
  TIMEFORMAT="$target: %R s wall, %U s user + %S s system CPU"
  if ! { time FUZZ_BUILD_DIR=$build "$top/scripts/fuzz.sh" "$target" "$seconds" >"$log" 2>&1; } 2>>"$log"; then
    failed+=("$target")
    tail -n 60 "$log"
  fi
  tail -n 1 "$log"
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" | tr '\n' ' ' || true
  echo
done
if ((${#failed[@]})); then
  echo "Fuzz targets with findings: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
