#!/bin/sh
# Whole process, side by side: `holdout --screenshot` of the main menu, and of the game view after
# docs/screenshots/event.jsonl, against bench/bare_sdl (the same offscreen software renderer, the
# same font, one line of text, one PNG). Prints the median wall time and peak RSS of each over 10
# runs, the three measured in turn.
set -eu
build=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
bin="$build/holdout"
bare="$build/bare_sdl"
if [ ! -x "$bin" ] || [ ! -x "$bare" ]; then
  echo "screenshot-vs-bare: needs $bin and $bare (a build with SDL2 and HOLDOUT_BENCH=ON)"
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One run: wall time in ms measured here, peak RSS in KiB from /usr/bin/time -v.
run() {
  start=$(date +%s%N)
  /usr/bin/time -v -o "$tmp/time.txt" "$@" >/dev/null 2>"$tmp/err.txt" || { cat "$tmp/err.txt" >&2; exit 1; }
  end=$(date +%s%N)
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp/time.txt")
  echo "$(( (end - start) / 1000000 )) $rss"
}
med() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (a[int((NR+1)/2)]+a[int(NR/2)+1])/2}'; }

measure() {
  label=$1
  shift
  times=""
  rsss=""
  for i in 1 2 3 4 5 6 7 8 9 10; do
    out=$(run "$@")
    times="$times ${out% *}"
    rsss="$rsss ${out#* }"
  done
  t=$(echo "$times" | med)
  m=$(echo "$rsss" | med)
  echo "$label: median wall $t ms, median peak RSS $m KiB (10 runs)"
  last_t=$t
  last_m=$m
}

measure "bare SDL2 program " "$bare" "$font" "$tmp/bare.png"
bare_t=$last_t
bare_m=$last_m
measure "holdout --screenshot (menu)" "$bin" --screenshot "$tmp/menu.png" --assets "$assets" --seed 1 --font "$font"
menu_t=$last_t
menu_m=$last_m
measure "holdout --screenshot (game view)" "$bin" --screenshot "$tmp/game.png" --assets "$assets" --seed 1 \
  --font "$font" --driver-script "$here/../docs/screenshots/event.jsonl"
awk -v a="$menu_t" -v b="$bare_t" -v c="$menu_m" -v d="$bare_m" \
  'BEGIN { printf "ratio, menu: wall %.2fx (goal <= 1.5x), peak RSS %.2fx (goal <= 2x)\n", a / b, c / d }'
awk -v a="$last_t" -v b="$bare_t" -v c="$last_m" -v d="$bare_m" \
  'BEGIN { printf "ratio, game view: wall %.2fx (goal <= 1.3x), peak RSS %.2fx\n", a / b, c / d }'
