#!/bin/sh
# Makes the built page an installable app that opens offline: the manifest, the icons drawn from
# the game's icon, the update script, and a service worker that keeps every file of this version
# under a name drawn from their contents, so any change makes a new version.
# Usage: stage-app.sh WEB_APP_DIR ICON_SVG BUILD_DIR (after the page is linked and staged).
set -eu
app=$(cd "$1" && pwd) icon=$2 out=$3
command -v rsvg-convert >/dev/null 2>&1 || { echo "stage-app: rsvg-convert is missing (./scripts/install-deps.sh web)" >&2; exit 1; }
rm -rf "$out/icons"
mkdir -p "$out/icons"
cp "$app/manifest.webmanifest" "$app/update.js" "$out/"
rsvg-convert -w 192 -h 192 "$icon" -o "$out/icons/icon-192.png"
rsvg-convert -w 512 -h 512 "$icon" -o "$out/icons/icon-512.png"

# The maskable icon: a home screen cuts it to its own shape, so the picture keeps to the middle
# 80% and the manifest's paper fills the rest to the edges.
paper=$(sed -n 's/.*"background_color": *"\(#[0-9a-fA-F]*\)".*/\1/p' "$app/manifest.webmanifest")
viewbox=$(grep -o 'viewBox="[^"]*"' "$icon" | head -n 1)
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
  echo "<rect width=\"512\" height=\"512\" fill=\"$paper\"/>"
  echo "<svg x=\"51.2\" y=\"51.2\" width=\"409.6\" height=\"409.6\" $viewbox>"
  sed -e '0,/<svg[^>]*>/s///' -e 's#</svg>##' "$icon"
  echo '</svg></svg>'
} > "$tmp"
rsvg-convert -w 512 -h 512 "$tmp" -o "$out/icons/icon-maskable-512.png"

# Every file the page uses; the version is the hash of their contents and of the worker itself.
cd "$out"
list=$(mktemp)
trap 'rm -f "$tmp" "$list"' EXIT
{
  printf '%s\n' index.html holdout.js holdout.wasm holdout.data update.js manifest.webmanifest
  find icons assets fonts -type f | LC_ALL=C sort
} > "$list"
version=$( (while read -r f; do sha256sum "$f"; done < "$list"; cat "$app/sw.js") | sha256sum | cut -c1-16)
files=$(sed 's/.*/  "&",/' "$list" | sed '$s/,$//')
awk -v version="$version" -v files="$files" '
  /@FILES@/ { sub(/@FILES@/, "[\n" files "\n]") }
  { gsub(/@VERSION@/, version); print }' "$app/sw.js" > sw.js
echo "stage-app: version $version, $(wc -l < "$list") files"
