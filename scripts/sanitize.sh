#!/usr/bin/env bash
# Builds the program and its tests under AddressSanitizer and UndefinedBehaviorSanitizer in their own
# folder and runs every test there. Extra arguments go to ctest (-R name, ...).
#
#   scripts/sanitize.sh            SANITIZE_BUILD_DIR (default build-sanitize/) next to the normal build
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$top/build-sanitize}
"$top/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMARROW_SANITIZE=ON \
    -DQUILLMARROW_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
# Leaks are reported too; a report ends the process with an error, which fails its test.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
