#!/bin/sh
# The browser tests in `make test`: they need Emscripten, chromium and npm; without them they are
# skipped with a message, so `make test` passes on a machine that has only the desktop tools.
set -eu
cd "$(dirname "$0")/../.."
missing=""
command -v emcc >/dev/null 2>&1 || missing="$missing emscripten"
command -v chromium >/dev/null 2>&1 || command -v chromium-browser >/dev/null 2>&1 || missing="$missing chromium"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
command -v rsvg-convert >/dev/null 2>&1 || missing="$missing librsvg2-bin"
if [ -n "$missing" ]; then
  echo "web tests: skipped (not installed:$missing; \`./scripts/install-deps.sh web\` installs them)"
  exit 0
fi
make --no-print-directory web-build
cd web/tests
# Reinstall playwright-core only when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
echo "web tests: a phone-sized page in chromium"
node play.mjs
echo "web tests: a saved game between the desktop and the browser"
node saves.mjs
echo "web tests: touch and mouse on the story selection"
node touch.mjs
echo "web tests: the browser's reduced-motion preference"
node motion.mjs
echo "web tests: volume through gain nodes, and a hidden page pausing the game"
node pause.mjs
echo "web tests: the screen tour at 390x844 and 360x640, with axe's accessibility checks"
node tour.mjs
echo "web tests: the screen tour in English, once the shipped English is complete"
holdout=../../build-test/holdout
if [ -x "$holdout" ] && "$holdout" check --lang en --assets ../../assets > /dev/null 2>&1; then
  HOLDOUT_WEB_TOUR_LANG=en node tour.mjs
else
  echo "web tests: the tour in English skipped: the shipped English is not complete yet" \
       "(holdout check --lang en fails, or build-test/holdout is not built)"
fi
echo "web tests: the page in the browser's language, lang on every label, a switch re-labels it"
node lang.mjs
echo "web tests: a whole day by keyboard, read through the accessibility tree"
node reader.mjs
echo "web tests: a table the game cannot play stops the page with the checker's message"
node fault.mjs
echo "web tests: installed from a sub-folder of the host, then offline"
node offline.mjs
echo "web tests: a new version, offered between days"
node update.mjs
