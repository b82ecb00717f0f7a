#!/usr/bin/env bash
# Installs the npm packages that a folder's package-lock.json pins into that folder's
# node_modules (npm ci), unless they are installed already from the same lock file: then it only
# compares two files and returns. CTest runs it before the tests that need the packages.
# Usage: scripts/npm-setup.sh FOLDER
set -euo pipefail
folder=$(cd "${1:?usage: npm-setup.sh FOLDER}" && pwd)
stamp=$folder/node_modules/.installed-package-lock.json

if [[ -f "$stamp" ]] && cmp -s "$folder/package-lock.json" "$stamp"; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "npm-setup: npm is missing; Node.js with npm is needed for the packages of $folder" >&2
  exit 1
fi
echo "npm-setup: installing the packages of $folder"
(cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
cp "$folder/package-lock.json" "$stamp"
