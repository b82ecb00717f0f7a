#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job from the command line.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exe="${BUILD_DIR:-$top/build}/src/quillmarrow"

echo "Built $exe"
echo "Starting it with a parameter (a command-line run, no display needed):"
"$exe" session=examples/none.jif
echo "quillmarrow exited with code $?."
echo "Command-line imports are not built yet, so nothing was imported. Start \"$exe\" without"
echo "parameters on a desktop to open the main window."
