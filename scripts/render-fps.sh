#!/usr/bin/env bash
# Frame rate of play in a window (the executable's --frames mode under the mid-game and peak loads, at
# 540x960 and 1080x2400) on a private X server. Usage: scripts/render-fps.sh [build-dir]
# (default build/release). Prefix it with `taskset -c 0,1` to measure on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -x "$build/bench" ] || { echo "no $build/bench: build the release preset first" >&2; exit 2; }
xvfb-run -a -s "-screen 0 1200x2500x24" "$build/bench" --benchmark_filter=BM_PlayFrameRate
