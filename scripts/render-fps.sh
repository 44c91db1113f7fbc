#!/usr/bin/env bash
# Frame rate of the renderer (200 lit cubes with and without shadows) in a hidden window on a
# private X server. Usage: scripts/render-fps.sh [build-dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -x "$build/bench" ] || { echo "no $build/bench: build the release preset first" >&2; exit 2; }
xvfb-run -a -s "-screen 0 1280x2100x24" "$build/bench" --benchmark_filter=BM_RenderFrame
