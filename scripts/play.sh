#!/usr/bin/env bash
# Builds Merge Lanes (release) and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target mergelanes
exec build/release/mergelanes "$@"
