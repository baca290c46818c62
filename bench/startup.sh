#!/bin/sh
# Whole process: `holdout --headless --driver` answering its first `state` command.
# Prints the median wall time (ms) and peak RSS over 10 runs.
set -eu
build=${1:-build-bench}
bin="$build/holdout"
[ -x "$bin" ] || bin=build-release/holdout
assets=$(dirname "$0")/../assets
times=""
rss=""
for i in 1 2 3 4 5 6 7 8 9 10; do
  t0=$(date +%s%N)
  out=$( { printf '{"cmd":"state"}\n' | /usr/bin/time -f "%M" "$bin" --headless --driver --seed 1 --assets "$assets" >/dev/null; } 2>&1 | tail -1)
  t1=$(date +%s%N)
  times="$times $(( (t1 - t0) / 1000 ))"
  rss="$rss $out"
done
med() { echo "$@" | tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (a[int((NR+1)/2)]+a[int(NR/2)+1])/2}'; }
echo "startup to first state: median $(med $times) us wall, peak RSS median $(med $rss) KiB (10 runs)"
