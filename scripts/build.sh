#!/usr/bin/env bash
# Configures (once) and builds the project into build/ with Ninja and ccache.
# BUILD_DIR and BUILD_TYPE may be set to build elsewhere or in another configuration.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$top/build}
type=${BUILD_TYPE:-RelWithDebInfo}

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)" "$@"
