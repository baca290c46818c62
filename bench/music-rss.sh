#!/bin/sh
# Whole process under Xvfb with SDL's dummy audio device (a real mixer, no speaker): the peak resident
# memory of a windowed run that plays every music piece of the scene, against the plain window. Figures from /usr/bin/time -v ("Maximum resident set size").
set -eu
build=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
bin="$build/holdout"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
if [ ! -x "$bin" ]; then
  echo "music-rss: needs $bin (a build with SDL2)"
  exit 0
fi
if ! command -v Xvfb >/dev/null 2>&1 || [ ! -x /usr/bin/time ]; then
  echo "music-rss: needs Xvfb and /usr/bin/time (scripts/install-deps.sh bench)"
  exit 0
fi
hold=${MUSIC_SECONDS:-8}
. "$here/xvfb.inc"
export SDL_AUDIODRIVER=dummy

# Every music source the scene declares, all started at once (their streams or clips sounding
# together), then the window runs on for a while; against the plain window, where the menu music
# plays as it does at start.
pieces=$(grep -o '"name": "[A-Za-z0-9]*BGM"' "$assets/Scenes/parts/Audio.json" | sed 's/.*: "\(.*\)"/\1/')
echo >"$tmp/menu.jsonl"
for p in $pieces; do
  echo "{\"cmd\":\"call\",\"target\":{\"path\":\"Canvas/Audio/$p\"},\"method\":\"Play\"}"
done >"$tmp/play.jsonl"

# The window quits on SIGTERM (SDL turns it into a quit event); time -v reports the largest
# resident size of the process tree.
peak() {
  /usr/bin/time -v timeout -s TERM "$hold" "$bin" --assets "$assets" --seed 1 --prefs "$tmp/prefs.sqlite" \
    --font "$font" --driver-script "$1" >"$tmp/out.txt" 2>"$tmp/time.txt" || true
  rm -f "$tmp/prefs.sqlite"
  awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$tmp/time.txt"
}
menu=$(peak "$tmp/menu.jsonl")
all=$(peak "$tmp/play.jsonl")
echo "holdout window, menu music, ${hold} s:           $menu MB peak resident"
echo "holdout window, all $(echo $pieces | wc -w) pieces playing, ${hold} s: $all MB peak resident"
