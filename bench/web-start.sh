#!/bin/sh
# The browser's start, side by side: navigation to the menu's first frame of the web page against a
# minimal page built by the same Emscripten flags with the same preloaded package (web/bench/bare.cpp),
# in fresh contexts of one headless chromium, loaded in turn. Prints each median and their ratio.
# The argument (the desktop build folder) is not used: the pages are built into build-web.
set -eu
cd "$(dirname "$0")/.."
missing=""
command -v emcc >/dev/null 2>&1 || missing="$missing emscripten"
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || missing="$missing chromium"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
command -v rsvg-convert >/dev/null 2>&1 || missing="$missing librsvg2-bin"
if [ -n "$missing" ]; then
  echo "web-start: skipped (not installed:$missing; \`./scripts/install-deps.sh web\` installs them)"
  exit 0
fi
make --no-print-directory web-build >/dev/null
cd web/tests
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node start-vs-bare.mjs
