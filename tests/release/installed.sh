#!/bin/sh
# Installs the build into a temporary root and plays the installed game from another folder, with
# the installed tree read-only: it must find its assets, draw the same frame, and save only in the
# player's own folder.
set -eu
build=$1
src=$2
. "$src/tests/release/common.sh"
work=$(scratch "$build" installed)
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" || fail "cmake --install failed"

id=org.holdoutgame.Holdout
for f in bin/holdout share/holdout/Scenes/main.json share/holdout/Data share/applications/$id.desktop \
  share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
  share/holdout-cooked/Sprites/ui/paper_bg.720x1280.pic; do
  [ -e "$root/usr/$f" ] || fail "not installed: $f"
done
for s in 48 64 128 256 512; do
  [ "$(png_size "$root/usr/share/icons/hicolor/${s}x$s/apps/$id.png")" = "$s $s" ] || fail "icon $s is not ${s}x$s"
done

reference_shot "$build" "$src" "$work/reference.png"

# Read-only as far as the system allows. Root writes through file modes, so as root the game plays
# without the capabilities that let it (it still reaches a build in a folder only root may enter);
# where those cannot be dropped, it plays as nobody (every folder on the way must be open to all).
chmod -R a-w "$root"
find "$root" -printf '%P %s %T@ %m\n' | sort >"$work/before.txt"
as=""
mkdir -p "$work/home/data/Holdout/holdout" "$work/elsewhere"
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  nocaps="setpriv --bounding-set -dac_override,-dac_read_search,-fowner"
  if $nocaps true 2>/dev/null; then
    as=$nocaps
  else
    as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    chown -R 65534:65534 "$work/home" "$work/elsewhere"
  fi
fi

shot_from_elsewhere "$root/usr/bin/holdout" "$work" "$work/reference.png"

# A day played to its end saves into the per-user folder; export then finds it there by default.
game() {
  (cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DATA_DIRS="$work/none" \
    $as "$root/usr/bin/holdout" "$@")
}
{
  cat "$src/docs/screenshots/dayend.jsonl"
  echo '{"cmd":"advance","seconds":10}'
  echo '{"cmd":"prefs","op":"has","key":"data"}'
} |
  game --headless --driver --seed 1 --prefs "$work/home/data/Holdout/holdout/prefs.sqlite" >"$work/answers.txt" ||
  fail "the driver game failed"
if grep -v '"ok":true' "$work/answers.txt"; then fail "a driver command was refused"; fi
tail -n 1 "$work/answers.txt" | grep -q '"value":true' || fail "no saved game after the day end"
game save export saved.json >/dev/null || fail "save export found no game in the per-user folder"
grep -q '"day"' "$work/elsewhere/saved.json" || fail "the exported game has no day"

find "$root" -printf '%P %s %T@ %m\n' | sort >"$work/after.txt"
cmp -s "$work/before.txt" "$work/after.txt" || fail "the installed tree changed: $(diff "$work/before.txt" "$work/after.txt")"
chmod -R u+w "$work"
rm -rf "$work"
