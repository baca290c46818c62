#!/bin/sh
# Lays out the web page's files: the tables, scene and templates go into the package the page
# preloads (pack/); pictures and sounds are copied beside the page for the browser to fetch.
# pack/assets/web-files.txt lists every file of both, so the game finds them without looking.
set -eu
src=$1 out=$2 page=$3
rm -rf "$out/pack" "$out/assets"
mkdir -p "$out/pack/assets" "$out/assets"
cd "$src"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find . -type f \( -name '*.csv' -o -name '*.json' -o -name '*.txt' \) | sort | while read -r f; do
  mkdir -p "$out/pack/assets/$(dirname "$f")"
  cp "$f" "$out/pack/assets/$f"
  echo "${f#./}"
done > "$list"
echo web-files.txt >> "$list"
find . -type f \( -name '*.svg' -o -name '*.png' -o -name '*.ogg' -o -name '*.wav' \) | sort | while read -r f; do
  mkdir -p "$out/assets/$(dirname "$f")"
  if [ "${f##*.}" = svg ] && ! grep -q preserveAspectRatio "$f"; then
    # The game stretches a picture to its rectangle (as the desktop renderer does); a browser
    # keeps a drawing's proportions unless the drawing says otherwise.
    sed '0,/<svg /s//<svg preserveAspectRatio="none" /' "$f" > "$out/assets/$f"
  else
    cp "$f" "$out/assets/$f"
  fi
  echo "${f#./}"
done >> "$list"
cp "$list" "$out/pack/assets/web-files.txt"
cp "$page" "$out/index.html"
# English's Latin face (fonts-ebgaramond), beside the page for its @font-face rules.
rm -rf "$out/fonts"
mkdir -p "$out/fonts"
for f in Regular Bold Italic; do
  font=/usr/share/fonts/opentype/ebgaramond/EBGaramond12-$f.otf
  [ -f "$font" ] || { echo "stage-assets: $font is missing (./scripts/install-deps.sh)" >&2; exit 1; }
  cp "$font" "$out/fonts/"
done
