#!/bin/sh
# Runs every benchmark in a build folder and prints one table per program.
set -eu
build=${1:-build-bench}
here=$(dirname "$0")
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_format=console --benchmark_counters_tabular=true 2>/dev/null
done
for s in "$here"/*.sh; do
  case "$(basename "$s")" in run-all.sh) continue ;; esac
  echo "== $(basename "$s")"
  sh "$s" "$build"
done
