#!/bin/sh
# Whole process, side by side under Xvfb: the CPU the windowed game takes while nobody touches it,
# on the main menu (its pulsing line) and in the game view (after docs/screenshots/event.jsonl),
# against bench/bare_sdl --window (SDL alone: the same window waiting for events). Each figure is
# utime + stime from /proc/PID/stat over 10 s, after 3 s to settle, as a percentage of one core.
set -eu
build=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
bin="$build/holdout"
bare="$build/bare_sdl"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
if [ ! -x "$bin" ] || [ ! -x "$bare" ]; then
  echo "idle-cpu: needs $bin and $bare (a build with SDL2 and HOLDOUT_BENCH=ON)"
  exit 0
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "idle-cpu: needs Xvfb (scripts/install-deps.sh bench)"
  exit 0
fi
settle=${IDLE_SETTLE:-3}
span=${IDLE_SECONDS:-10}
. "$here/xvfb.inc"
tck=$(getconf CLK_TCK)

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Prints the percentage of a core that the command took over the span.
measure() {
  "$@" >"$tmp/out.txt" 2>&1 &
  pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "idle-cpu: $1 stopped early:" >&2
    cat "$tmp/out.txt" >&2
    echo "nan"
    return
  fi
  t0=$(ticks "$pid")
  sleep "$span"
  t1=$(ticks "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$t0" -v b="$t1" -v t="$tck" -v s="$span" 'BEGIN { printf "%.2f\n", (b - a) / t / s * 100 }'
}

prefs="$tmp/prefs.sqlite"
base=$(measure "$bare" --window "$font")
menu=$(measure "$bin" --assets "$assets" --seed 1 --prefs "$prefs" --font "$font")
rm -f "$prefs"
game=$(measure "$bin" --assets "$assets" --seed 1 --prefs "$prefs" --font "$font" \
  --driver-script "$here/../docs/screenshots/event.jsonl")
echo "bare SDL2 window waiting for events: $base % of a core"
echo "holdout window on the main menu:     $menu % of a core (goal < 1 %)"
echo "holdout window in the game view:     $game % of a core (goal < 1 %)"
awk -v m="$menu" -v g="$game" -v b="$base" 'BEGIN {
  d = b > 0.01 ? b : 0.01
  printf "ratio to the bare window (its floor 0.01 %%): menu %.1fx, game view %.1fx\n", m / d, g / d }'
