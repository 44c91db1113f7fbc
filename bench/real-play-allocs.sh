#!/usr/bin/env bash
# Heap allocations of real play: the bot plays in a window under Xvfb from a fresh save, and the
# preloaded counter (bench/preload/AllocCounter.cpp) counts every allocation, per call site, over the
# presented frames from 120 s to 320 s of 60 Hz play (frames 7,200 to 19,200), then ends the game.
# Usage: bench/real-play-allocs.sh [build-dir] [report-file]   (default build/release, stdout)
# ML_ALLOC_SKIP_FRAMES and ML_ALLOC_FRAMES change the window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
report=${2:-/dev/stdout}
lib=$build/libml_alloc_counter.so
[ -f "$lib" ] && [ -x "$build/mergelanes" ] || { echo "build $build first (release preset)" >&2; exit 2; }
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
tmp=$save/report.txt
ML_ALLOC_REPORT="$tmp" LD_PRELOAD="$(realpath "$lib")" \
  xvfb-run -a -s "-screen 0 1200x2500x24" "$build/mergelanes" --bot --network online --ads sim \
  --save-dir "$save/game" >/dev/null 2>&1 || true
[ -s "$tmp" ] || { echo "no report: the game ended before the counted frames were over" >&2; exit 1; }
cat "$tmp" > "$report"
