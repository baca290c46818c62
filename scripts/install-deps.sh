#!/bin/sh
# Installs the Debian packages Holdout needs to build, test and play, when missing.
# Idempotent and quiet when everything is already there. fonts-noto-cjk gives the desktop its Chinese
# face with a real bold weight; fonts-wqy-microhei is its fallback; fonts-ebgaramond is English's Latin face
# (the window, the screenshots, and the web page, which carries its files). desktop-file-utils and appstream
# check the menu entry and the software-centre entry in `make test`. `install-deps.sh fuzz` also
# installs clang and its libFuzzer runtime, which only `make fuzz` needs; `install-deps.sh web` installs
# Emscripten, chromium and librsvg2-bin, which only the web page (`make web`) and its browser tests need;
# `install-deps.sh ci` installs clang and clang-tidy for CI's second compiler and its tidy check;
# `install-deps.sh bench` installs xvfb, the X server without a screen the idle benchmark runs the window in.
# clang-format is always there: `make test` checks the format. Several sets may be named at once.
set -eu

PKGS="build-essential cmake ninja-build pkg-config
libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libvorbis-dev zlib1g-dev
nlohmann-json3-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
fonts-noto-cjk fonts-wqy-microhei fonts-ebgaramond time clang-format
desktop-file-utils appstream
xvfb xdotool x11-apps openbox"
for set in "$@"; do
  case "$set" in
    web)
      # rsvg-convert draws the installed app's PNG icons from the game's SVG icon.
      PKGS="$PKGS emscripten chromium librsvg2-bin"
      # npm only when there is none: a Node.js from elsewhere brings its own.
      command -v npm >/dev/null 2>&1 || PKGS="$PKGS npm"
      ;;
    fuzz) PKGS="$PKGS clang libclang-rt-14-dev" ;;
    bench) PKGS="$PKGS xvfb" ;;
    ci) PKGS="$PKGS clang clang-tidy" ;;
  esac
done

missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi

echo "install-deps: installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
