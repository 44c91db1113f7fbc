#!/usr/bin/env bash
# Checks the format of the C++ sources, builds Merge Lanes and runs every test: release (gcc), then
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), both with warnings as errors (the `ci` and
# `ci-asan` presets), so a warning fails here exactly as it fails in CI; then the fuzz harnesses, which
# the sanitizer build holds too, and the browser suite. GL and screenshot tests run under Xvfb when it is
# installed. The browser build (its libraries and the page) needs nothing from the desktop builds, so it
# runs from the start at the lowest priority, on whatever the desktop stages leave idle (downloads,
# configuring, linking, the last long tests); its suite runs at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

stage() { printf '\n== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }
timed() { local t0=$SECONDS; "$@"; echo "-- took $((SECONDS - t0)) s"; }
jobs=$(nproc)

run_tests() {  # $1 preset
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x2100x24" ctest --preset "$1" -j "$jobs"
  else
    ctest --preset "$1" -j "$jobs"
  fi
}

# Every tracked C++ file must be as clang-format (the root .clang-format) writes it. It takes seconds,
# so it runs first and fails before the long builds, naming each file and the command that fixes it.
check_format() {
  local bad
  bad=$(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' |
    xargs -0 -n 16 -P "$(nproc)" sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ |
    sort)
  [ -z "$bad" ] && return 0
  echo "out of format:"
  echo "$bad" | sed 's/^/  /'
  echo "fix with: clang-format -i $(echo "$bad" | tr '\n' ' ')"
  return 1
}

stage "format: clang-format on every tracked C++ file"
timed check_format

# The browser build in the background, in a process group of its own (job control, just for the launch)
# that ends with this script. It stays in the script's session: where the kernel schedules each session as one
# group (autogroup), a session of its own would get an even share of the cores whatever its nice.
mkdir -p build
web_log=build/web-build.log
set -m
nice -n 19 bash -c 't0=$SECONDS; ML_WEB_JOBS=$1 scripts/web.sh build && echo "-- took $((SECONDS - t0)) s"' _ \
  "$jobs" </dev/null >"$web_log" 2>&1 &
web_pid=$!
set +m
trap 'kill -- -"$web_pid" 2>/dev/null || true' EXIT
echo "web: libraries and page building in the background (log: $web_log)"

stage "configure + build: release (preset ci)"
timed cmake --preset ci >/dev/null
timed cmake --build --preset ci -j "$jobs"
stage "tests: release"
timed run_tests ci

stage "configure + build: AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz harnesses (preset ci-asan)"
timed cmake --preset ci-asan >/dev/null
timed cmake --build --preset ci-asan -j "$jobs"
stage "tests: asan + ubsan"
timed run_tests ci-asan

# The libFuzzer harnesses of tests/fuzz, a bounded time each (ML_FUZZ_SECONDS, default 60), from the
# sanitizer build: any crash, leak, timeout or sanitizer report fails the run and prints the input.
# scripts/fuzz.sh runs one longer.
stage "fuzz: save_bytes, save_rows, scene, script"
ML_FUZZ_PRESET=ci-asan timed scripts/fuzz.sh all "${ML_FUZZ_SECONDS:-60}"

# --- the browser build: libraries (cached by version), the page, and its suite in headless Chromium.
# The same-game check compares the page's stateHash with the release build's headless script mode.
stage "web: libraries and page (background), then the browser suite"
t0=$SECONDS
web_rc=0
wait "$web_pid" || web_rc=$?
trap - EXIT
echo "-- waited $((SECONDS - t0)) s for the background build"
cat "$web_log"
[ "$web_rc" = 0 ] || { echo "web: the browser build failed (exit $web_rc; log above)"; exit 1; }
ML_DESKTOP_EXE="$PWD/build/ci/mergelanes" ML_WEB_JOBS="$jobs" timed scripts/web.sh test
