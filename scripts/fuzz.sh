#!/usr/bin/env bash
# Runs one libFuzzer harness of tests/fuzz for a bounded time:
#   scripts/fuzz.sh NAME SECONDS      NAME: save_bytes, save_rows, scene or script
#   scripts/fuzz.sh all SECONDS       each harness in turn, SECONDS each
# Builds the `fuzz` preset (Clang, ASan + UBSan + libFuzzer) first, installing Clang when it is missing.
# The kept seeds (tests/fuzz/corpus/NAME, the regression inputs, and for `scene` the real scene files,
# each behind the byte that picks it) start a working corpus under build/fuzz/work/NAME, which grows
# from run to run on one machine. A crash, leak, timeout or sanitizer report fails the run: the input
# is written to build/fuzz/artifacts/NAME/ and printed, and the command to replay it is shown. A new
# regression input goes to tests/fuzz/regressions/NAME/, where the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh save_bytes|save_rows|scene|script|all SECONDS" >&2; exit 2; }
[ $# -eq 2 ] || usage
name=$1
seconds=$2
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
names=(save_bytes save_rows scene script)
if [ "$name" = all ]; then
  for n in "${names[@]}"; do "$0" "$n" "$seconds"; done
  exit 0
fi
[[ " ${names[*]} " == *" $name "* ]] || usage

if ! command -v clang++ >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi

jobs=$(nproc)
# Only the build's errors reach the terminal: a harness that fails to build fails the run, with its reason.
cmake --preset fuzz >/dev/null
if ! cmake --build --preset fuzz -j "$jobs" --target "fuzz_$name" >"build/fuzz-build-$name.log" 2>&1; then
  grep -E 'error|Error' "build/fuzz-build-$name.log" >&2 || tail -40 "build/fuzz-build-$name.log" >&2
  echo "fuzz_$name: the harness did not build (log: build/fuzz-build-$name.log)" >&2
  exit 1
fi

build=build/fuzz
work=$build/work/$name
artifacts=$build/artifacts/$name
seeds=$build/seeds/$name
mkdir -p "$work" "$artifacts"
rm -rf "$seeds"
mkdir -p "$seeds"
[ -d "tests/fuzz/corpus/$name" ] && cp tests/fuzz/corpus/"$name"/* "$seeds"/ 2>/dev/null || true
cp tests/fuzz/regressions/"$name"/* "$seeds"/ 2>/dev/null || true
if [ "$name" = scene ]; then
  # The same order as fuzz::SceneFiles(): the scene files sorted by name.
  i=0
  for f in $(cd assets && ls -1 *.json | LC_ALL=C sort); do
    { printf "\\x$(printf %02x "$i")"; cat "assets/$f"; } > "$seeds/$f"
    i=$((i + 1))
  done
fi

log=$build/$name.log
echo "fuzzing $name for $seconds s (log: $log)"
set +e
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$build/fuzz_$name" "$work" "$seeds" -dict="tests/fuzz/dict/$name.dict" -max_total_time="$seconds" \
  -timeout=30 -rss_limit_mb=3072 -max_len=262144 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1
rc=$?
set -e
grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
if [ $rc -ne 0 ]; then
  echo "fuzz_$name FAILED (exit $rc):" >&2
  grep -E 'ERROR|SUMMARY|Test unit written|terminate called|what\(\)' "$log" >&2 || tail -40 "$log" >&2
  for f in "$artifacts"/*; do
    [ -f "$f" ] || continue
    echo "--- input $f ($(stat -c %s "$f") bytes), first 512 bytes:" >&2
    head -c 512 "$f" | od -A d -c | head -40 >&2
    echo "--- replay: $build/fuzz_$name $f ; keep it as a regression case in tests/fuzz/regressions/$name/" >&2
  done
  exit 1
fi
echo "fuzz_$name: no crash, leak or timeout in $seconds s"
