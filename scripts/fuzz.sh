#!/usr/bin/env bash
# Runs the libFuzzer harnesses of tests/fuzz for a bounded time:
#   scripts/fuzz.sh NAME SECONDS      NAME: save_bytes, save_rows, scene or script
#   scripts/fuzz.sh all SECONDS       every harness in turn, SECONDS each (one build for all of them)
# Builds the harnesses first (Clang, ASan + UBSan + libFuzzer), installing Clang when it is missing: the
# `fuzz` preset, or the one ML_FUZZ_PRESET names (scripts/test.sh names `ci-asan`, whose one build serves
# the sanitizer suite too). The kept seeds (tests/fuzz/corpus/NAME, the regression inputs, and for `scene`
# the real scene files, each behind the byte that picks it) start a working corpus under build/fuzz/work/NAME,
# which grows from run to run on one machine. A crash, leak, timeout or sanitizer report fails the run: the
# input is written to build/fuzz/artifacts/NAME/ and printed, and the command to replay it is shown. A new
# regression input goes to tests/fuzz/regressions/NAME/, where the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh save_bytes|save_rows|scene|script|all SECONDS" >&2; exit 2; }
[ $# -eq 2 ] || usage
seconds=$2
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
names=(save_bytes save_rows scene script)
if [ "$1" = all ]; then
  run=("${names[@]}")
else
  [[ " ${names[*]} " == *" $1 "* ]] || usage
  run=("$1")
fi

if ! command -v clang++ >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi

jobs=$(nproc)
preset=${ML_FUZZ_PRESET:-fuzz}
bin=build/$preset
# Only the build's errors reach the terminal: a harness that fails to build fails the run, with its reason.
mkdir -p build/fuzz
cmake --preset "$preset" >/dev/null
targets=()
for n in "${run[@]}"; do targets+=("fuzz_$n"); done
buildlog=build/fuzz/build.log
if ! cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}" >"$buildlog" 2>&1; then
  grep -E 'error|Error' "$buildlog" >&2 || tail -40 "$buildlog" >&2
  echo "${targets[*]}: did not build (log: $buildlog)" >&2
  exit 1
fi

# fuzz_one NAME: seeds the working corpus, runs the harness for $seconds, reports; fails on any finding.
fuzz_one() {
  local name=$1
  local work=build/fuzz/work/$name artifacts=build/fuzz/artifacts/$name seeds=build/fuzz/seeds/$name
  mkdir -p "$work" "$artifacts"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  [ -d "tests/fuzz/corpus/$name" ] && cp tests/fuzz/corpus/"$name"/* "$seeds"/ 2>/dev/null || true
  cp tests/fuzz/regressions/"$name"/* "$seeds"/ 2>/dev/null || true
  if [ "$name" = scene ]; then
    # The same order as fuzz::SceneFiles(): the scene files sorted by name.
    local i=0 f
    for f in $(cd assets && ls -1 *.json | LC_ALL=C sort); do
      { printf "\\x$(printf %02x "$i")"; cat "assets/$f"; } > "$seeds/$f"
      i=$((i + 1))
    done
  fi

  local log=build/fuzz/$name.log rc
  echo "fuzzing $name for $seconds s (log: $log)"
  set +e
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$bin/fuzz_$name" "$work" "$seeds" -dict="tests/fuzz/dict/$name.dict" -max_total_time="$seconds" \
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
      echo "--- replay: $bin/fuzz_$name $f ; keep it as a regression case in tests/fuzz/regressions/$name/" >&2
    done
    return 1
  fi
  echo "fuzz_$name: no crash, leak or timeout in $seconds s"
}

# In turn, not side by side: on one machine the harnesses slow each other (memory, caches) by about a
# quarter, and the inputs per second are what each one's time buys. Every harness runs; any finding fails.
status=0
for n in "${run[@]}"; do fuzz_one "$n" || status=1; done
exit $status
