# Helpers for the release checks: a scratch folder, PNG facts, and the reference frame.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A fresh scratch folder under the build tree, readable by everyone (a check may run as nobody).
scratch() {
  dir="$1/release-$2"
  if [ -d "$dir" ]; then chmod -R u+w "$dir" && rm -rf "$dir"; fi
  mkdir -p "$dir"
  chmod 755 "$dir"
  echo "$dir"
}

# "W H" of a PNG file; fails unless it starts with the PNG signature.
png_size() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$1 is not a PNG"
  set -- $(od -An -tu1 -j16 -N8 "$1")
  echo "$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 )) $(( ($5 << 24) | ($6 << 16) | ($7 << 8) | $8 ))"
}

# The menu frame the build tree's binary draws from the source assets: what an installed copy must draw.
reference_shot() {
  "$1/holdout" --screenshot "$3" --seed 7 --assets "$2/assets" >/dev/null || fail "the build's own screenshot failed"
}

# Runs the binary $1 for a frame from folder $2, with a home and XDG folders that hold no game,
# so only the lookup beside the binary can find the assets; then compares it with the reference $3.
shot_from_elsewhere() {
  mkdir -p "$2/elsewhere" "$2/home"
  (cd "$2/elsewhere" && HOME="$2/home" XDG_DATA_HOME="$2/home/none" XDG_DATA_DIRS="$2/home/none" \
    "$1" --screenshot shot.png --seed 7) || fail "$1 --screenshot failed from another folder"
  [ "$(png_size "$2/elsewhere/shot.png")" = "720 1280" ] || fail "the frame is not 720x1280"
  cmp -s "$2/elsewhere/shot.png" "$3" || fail "the installed game drew another frame than the build's"
}
