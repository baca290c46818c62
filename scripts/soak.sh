#!/bin/sh
# Soak play: N whole games under the sanitizer build, with every invariant checked after every step.
#
#   scripts/soak.sh N [JOBS]
#
# Games are played in batches (one `holdout sim --check-invariants` process each), spread
# over both story modes, all six survivors and one seed per batch; three batches in four
# play at random, the fourth carefully (longer games that build the shelter and reach the
# end). Environment: HOLDOUT (the binary, default build-test/holdout, the ASan+UBSan build
# of `make test`), ASSETS (default assets), BATCH (games per process, default 10),
# SEED (first seed, default 1), LOGS (folder for each batch's output, default a temp dir).
# Exit status 0 only when every batch ran clean: no invariant break, no sanitizer report.
set -eu
cd "$(dirname "$0")/.."

N=${1:?usage: scripts/soak.sh N [JOBS]}
JOBS=${2:-$(nproc)}
HOLDOUT=${HOLDOUT:-build-test/holdout}
ASSETS=${ASSETS:-assets}
BATCH=${BATCH:-10}
SEED=${SEED:-1}
LOGS=${LOGS:-$(mktemp -d "${TMPDIR:-/tmp}/holdout-soak.XXXXXX")}
mkdir -p "$LOGS"

[ -x "$HOLDOUT" ] || { echo "soak: no binary at $HOLDOUT (run make test first, or set HOLDOUT)" >&2; exit 2; }

# Play a copy, so that a rebuild during a long soak does not pull the binary from under it.
cp "$HOLDOUT" "$LOGS/holdout"
HOLDOUT="$LOGS/holdout"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

batches=$(( (N + BATCH - 1) / BATCH ))
start=$(date +%s)
i=0
while [ "$i" -lt "$batches" ]; do
  games=$BATCH
  left=$(( N - i * BATCH ))
  [ "$left" -lt "$games" ] && games=$left
  strategy=random
  [ $(( i % 4 )) -eq 3 ] && strategy=careful
  echo "$i $games $(( 1 + i % 2 )) $(( 1 + (i / 2) % 6 )) $strategy $(( SEED + i ))"
  i=$(( i + 1 ))
done | xargs -P "$JOBS" -L 1 sh -c '
  out="$0/batch-$3.txt"
  echo "holdout sim --check-invariants --games $4 --mode $5 --player $6 --strategy $7 --seed $8" >"$out"
  "$1" sim --check-invariants --games "$4" --mode "$5" --player "$6" --strategy "$7" --seed "$8" --assets "$2" >>"$out" 2>&1 ||
    echo "exit status $?" >>"$out"
' "$LOGS" "$HOLDOUT" "$ASSETS"

# One summary over all batches; every break and every failed batch is shown with the command that replays it.
games=0; steps=0; trips=0; breaks=0; failed=0
for f in "$LOGS"/batch-*.txt; do
  line=$(grep '^invariants:' "$f" || true)
  if [ -n "$line" ]; then
    set -- $line
    games=$((games + $2)); steps=$((steps + $4)); trips=$((trips + $6)); breaks=$((breaks + ${10}))
  fi
  if grep -q '^exit status\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$f" || [ -z "$line" ]; then
    failed=$((failed + 1))
    echo "== $f"; head -1 "$f"; grep '^invariant broken\|ERROR\|runtime error\|^exit status' "$f" | head -20
  fi
done
echo "soak: $games games, $steps steps, $trips save round trips, $breaks invariant breaks, $failed failed batches, $(( $(date +%s) - start )) s (logs in $LOGS)"
[ "$breaks" -eq 0 ] && [ "$failed" -eq 0 ] && [ "$games" -eq "$N" ]
