#!/bin/sh
# Runs every fuzz target for a while, in parallel, on a working copy of its seed corpus.
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
#
# At most FUZZ_JOBS targets (default 4) run at once, in batches: the machine is shared.
# The working corpus grows in BUILD_DIR/corpus/<target>; what a target finds (crash-*,
# leak-*, timeout-*) is written to BUILD_DIR/artifacts/<target>/ and fails the run.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
SECONDS_EACH=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
TARGETS=${*:-csv check save scene json driver picture}

JOBS=${FUZZ_JOBS:-4}

running=0
for t in $TARGETS; do
  if [ "$running" -ge "$JOBS" ]; then
    wait || true
    running=0
  fi
  running=$((running + 1))
  mkdir -p "$BUILD/corpus/$t" "$BUILD/artifacts/$t"
  cp fuzz/corpus/"$t"/* "$BUILD/corpus/$t/"
  dict=""
  [ -f "fuzz/$t.dict" ] && dict="-dict=fuzz/$t.dict"
  # -max_len: a whole table set or a saved game with long lists; -timeout: a run that takes
  # this long is a hang, not slow content.
  "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 -max_len=8192 \
    -print_final_stats=1 $dict -artifact_prefix="$BUILD/artifacts/$t/" "$BUILD/corpus/$t" \
    >"$BUILD/artifacts/$t/log.txt" 2>&1 &
done
wait || true

status=0
for t in $TARGETS; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/artifacts/$t/log.txt" | grep -o '[0-9]*$' || echo 0)
  found=$(ls "$BUILD/artifacts/$t" | grep -v '^log.txt$' || true)
  if [ -n "$found" ]; then
    status=1
    echo "fuzz_$t: FOUND after $runs runs: $found (see $BUILD/artifacts/$t/log.txt)"
  else
    echo "fuzz_$t: $SECONDS_EACH s, $runs runs, nothing found"
  fi
done
exit $status
