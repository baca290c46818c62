#!/bin/sh
# Runs the checks of .clang-tidy over every project source in a build's compile_commands.json, in
# parallel; fails on any finding. Usage: scripts/tidy.sh BUILD_DIR [JOBS]   (a clang build: build-clang)
set -eu
cd "$(dirname "$0")/.."
build=${1:?usage: tidy.sh BUILD_DIR [JOBS]}
jobs=${2:-$(nproc)}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure $build first)"; exit 1; }
run=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
[ -n "$run" ] || { echo "tidy: run-clang-tidy 14 is not installed (scripts/install-deps.sh ci)"; exit 1; }
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
root=$(pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The project's own sources; not the layer probes, whose forbidden includes fail on purpose.
files="^$root/(src|app|bench)/|^$root/tests/[^/]*\$"
status=0
"$run" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet "$files" >"$log" 2>&1 || status=$?
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "(warning|error): .*\]$" | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  if [ -n "$findings" ]; then echo "$findings"; else sed 's/\x1b\[[0-9;]*m//g' "$log" | tail -40; fi
  echo "tidy: $(echo "$findings" | grep -c . || true) finding(s)"
  exit 1
fi
echo "tidy: no findings"
