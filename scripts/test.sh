#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Extra arguments go to ctest (-R name, -V, ...).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
cd "${BUILD_DIR:-$top/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
