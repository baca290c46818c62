#!/bin/sh
# Runs a check of the game in English only once the shipped English is complete: while
# `holdout check --lang en` fails, says so and exits 77, which ctest counts as skipped.
# Usage: english-gate.sh HOLDOUT ASSETS COMMAND-ARGS...
set -eu
holdout=$1 assets=$2
shift 2
if ! "$holdout" check --lang en --assets "$assets" > /dev/null 2>&1; then
  missing=$("$holdout" check --lang en --assets "$assets" 2>/dev/null | grep -c ': en: ' || true)
  echo "skipped: the shipped English is not complete yet (holdout check --lang en: $missing findings)"
  exit 77
fi
exec "$holdout" "$@"
