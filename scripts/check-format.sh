#!/bin/sh
# Fails when a C++ source differs from what clang-format 14 makes of it under the committed .clang-format.
# Usage: scripts/check-format.sh   (fix with: clang-format-14 -i FILE...)
set -eu
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$fmt" ] || { echo "check-format: clang-format 14 is not installed (scripts/install-deps.sh)"; exit 1; }
"$fmt" --version | grep -q "version 14\." || { echo "check-format: $fmt is not version 14"; exit 1; }
files=$(find app src tests bench fuzz web tools -name '*.cpp' -o -name '*.h' | grep -v '/node_modules/' | sort)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! echo "$files" | xargs -P 6 -n 20 "$fmt" --dry-run -Werror 2>"$out"; then
  sed -nE 's/^(.*):[0-9]+:[0-9]+: error:.*/\1/p' "$out" | sort -u | sed 's/^/check-format: not formatted: /'
  echo "check-format: run clang-format-14 -i on the files above"
  exit 1
fi
echo "check-format: $(echo "$files" | wc -l) files formatted"
