#!/usr/bin/env bash
# Builds Merge Lanes and runs every test: release, then debug with AddressSanitizer and
# UndefinedBehaviorSanitizer. GL and screenshot tests run under Xvfb when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

stage() { printf '\n== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }
timed() { local t0=$SECONDS; "$@"; echo "-- took $((SECONDS - t0)) s"; }
jobs=$(nproc)
werror=OFF; [ "${CI:-}" = "true" ] && werror=ON

run_tests() {  # $1 preset
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x2100x24" ctest --preset "$1" -j "$jobs"
  else
    ctest --preset "$1" -j "$jobs"
  fi
}

stage "configure + build: release"
timed cmake --preset release -DML_WERROR=$werror >/dev/null
timed cmake --build --preset release -j "$jobs"
stage "tests: release"
timed run_tests release

stage "configure + build: debug with AddressSanitizer and UndefinedBehaviorSanitizer"
timed cmake --preset asan -DML_WERROR=$werror >/dev/null
timed cmake --build --preset asan -j "$jobs"
stage "tests: asan + ubsan"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 timed run_tests asan
