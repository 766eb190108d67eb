#!/usr/bin/env bash
# Builds the readers' fuzzers (the fuzz preset, clang) and runs each one: every file of its
# corpus in Tests/fuzz/corpus/<reader>/ first, then new inputs for PICTAVO_FUZZ_SECONDS
# (20 by default), as many at once as there are cores. Fails when one finds a fault; the input
# that broke the reader is left in build/fuzz/findings/<reader>/, to be added to the corpus
# once the reader is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${PICTAVO_FUZZ_SECONDS:-20}
# The harnesses write scratch files (settings suites, history databases) for every input.
[[ -z ${TMPDIR:-} && -w /dev/shm ]] && export TMPDIR=/dev/shm
# Leaks of the system libraries the readers load (FFmpeg's) are passed over, as in the tests.
export LSAN_OPTIONS="suppressions=$PWD/Tests/Support/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Fuzzes one reader: its report goes to its findings' log, and a mark nothing-found beside it
# when the fuzzer ends without a finding.
fuzz() {
  local reader=$1 corpus=$2
  local findings=build/fuzz/findings/$reader
  # New inputs go to a scratch folder: the committed corpus grows only by hand.
  rm -rf "$findings" && mkdir -p "$findings/inputs"
  # A reader gets 10 s and 2 GB for one input: more is a hang or an unbounded allocation.
  # The video conversions encode a GIF and an H.264 copy of every input: they get 30 s.
  local timeout=10
  [[ $reader == video-conversion ]] && timeout=30
  if "build/fuzz/Tests/fuzz/fuzz_$reader" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$findings/inputs" "$corpus" >"$findings/log" 2>&1; then
    touch "$findings/nothing-found"
  fi
}

# Each fuzzer runs on one core: as many run at once as there are cores.
start=$SECONDS
for corpus in Tests/fuzz/corpus/*/; do
  while (($(jobs -pr | wc -l) >= $(nproc))); do wait -n; done
  fuzz "$(basename "$corpus")" "$corpus" &
done
wait
status=0
for corpus in Tests/fuzz/corpus/*/; do
  reader=$(basename "$corpus")
  findings=build/fuzz/findings/$reader
  if [[ -e $findings/nothing-found ]]; then
    echo "fuzz $reader: nothing found ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$findings/log" | grep -o '[0-9]*$') inputs)"
  else
    echo "fuzz $reader: FOUND a fault; the input is in $findings/" >&2
    # A fuzzer that ended without a sanitizer's report shows how it ended.
    grep -E -A30 'ERROR:|runtime error|broken promise|SUMMARY' "$findings/log" | head -n 60 >&2 ||
      tail -n 20 "$findings/log" >&2
    status=1
  fi
done
echo "fuzzing took $((SECONDS - start)) s"
exit $status
