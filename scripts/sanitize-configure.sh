#!/usr/bin/env bash
# Configures (once) the sanitizer build that scripts/sanitize.sh and scripts/fuzz.sh share: clang,
# the program and every test under AddressSanitizer and UndefinedBehaviorSanitizer, and the libFuzzer
# targets of fuzz/ next to them, so one build of the engine serves the suite and the fuzzing.
#
#   scripts/sanitize-configure.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: sanitize-configure.sh BUILD_DIR}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DQUILLMARROW_SANITIZE=ON -DQUILLMARROW_FUZZ=ON -DQUILLMARROW_BENCHMARKS=OFF >/dev/null
fi
