#!/usr/bin/env bash
# Builds one libFuzzer target of fuzz/ with clang and runs it for a while.
#
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
#   scripts/fuzz.sh fuzz_parse_string 300
#
# The build is the sanitizer build of scripts/sanitize.sh (build-sanitize/, FUZZ_BUILD_DIR to change
# it): clang, -DQUILLMARROW_FUZZ=ON and the engine under AddressSanitizer and UndefinedBehaviorSanitizer.
# fuzz/corpus/TARGET/ holds the seeds and is only read; inputs the run finds go to
# BUILD/corpus/TARGET/, crashing inputs to BUILD/artifacts/TARGET/. fuzz/TARGET.dict is used when it
# exists. The run lasts SECONDS of wall time (-max_total_time). Exits non-zero when the target found
# a crash.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
build=${FUZZ_BUILD_DIR:-$top/build-sanitize}

if [[ ! -f "$top/fuzz/$target.cpp" ]]; then
  echo "fuzz.sh: no fuzz/$target.cpp" >&2
  exit 2
fi
"$top/scripts/sanitize-configure.sh" "$build"
cmake --build "$build" --target "$target" -- -j"$(nproc)"

corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts" "$top/fuzz/corpus/$target"
options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/")
[[ -f "$top/fuzz/$target.dict" ]] && options+=(-dict="$top/fuzz/$target.dict")
exec "$build/fuzz/$target" "${options[@]}" "$@" "$corpus" "$top/fuzz/corpus/$target"
