#!/bin/sh
# Whole process, side by side: `holdout sim` playing one whole game (the first seed from 1 up whose
# careful survivor 6 lives the 60 days, 59 day ends: a change of content can end the game of a given
# seed early) against a plain driver script that starts the same game and ends the day 59 times,
# doing nothing else (it keeps the survivor fed and well, so every day end is played).
# The script's cost is the game's own cost per day; the sim adds the bot's reads and choices.
# Prints the median CPU time (user + system) of each over interleaved runs, the start-up alone
# (a driver that quits at once), and the ratios, whole and without the start-up.
set -eu
build=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
bin="$build/holdout"
[ -x "$bin" ] || bin=build-release/holdout
runs=${SIM_BENCH_RUNS:-5}
days=59
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The plain script: into day 1 as a player does, then every day a well-fed survivor ends the day.
{
  echo '{"cmd":"call","target":{"component":"MenuController"},"method":"SelectPlayer","args":[1]}'
  echo '{"cmd":"call","target":{"component":"PlayerItem","index":5},"method":"Click","args":[]}'
  echo '{"cmd":"call","target":{"component":"PlayerPanel"},"method":"Confirm","args":[]}'
  echo '{"cmd":"advance","seconds":0.5}'
  echo '{"cmd":"call","target":{"component":"GuideController"},"method":"EnterGame","args":[]}'
  echo '{"cmd":"advance","seconds":2.2}'
  d=0
  while [ "$d" -lt "$days" ]; do
    echo '{"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"sick":0,"injured":0,"hungry":0,"thirsty":0}}'
    echo '{"cmd":"set","target":{"record":"PlayerAttribute"},"fields":{"backpack":{"foodCount":5,"waterCount":5,"bandageCount":0,"glovesCount":0,"gunCount":0,"lanternCount":0,"manual2Count":0,"manualCount":0,"materialCount":0,"medicineCount":0}}}'
    echo '{"cmd":"call","target":{"component":"OverDay"},"method":"OverThisDay","args":[]}'
    echo '{"cmd":"advance","seconds":4.3}'
    d=$((d + 1))
  done
  echo '{"cmd":"state","only":["views"]}'
  echo '{"cmd":"quit"}'
} >"$tmp/days.jsonl"
echo '{"cmd":"quit"}' >"$tmp/quit.jsonl"

# CPU seconds (user + system) of one run, from /usr/bin/time.
cpu() {
  /usr/bin/time -f "%U %S" -o "$tmp/time.txt" "$@" >"$tmp/out.txt" 2>&1 || { cat "$tmp/out.txt" >&2; exit 1; }
  awk '{ printf "%.3f\n", $1 + $2 }' "$tmp/time.txt"
}
med() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print (a[int((NR+1)/2)]+a[int(NR/2)+1])/2}'; }

# The seed: the first whose game lasts, found once before the timed runs.
seed=1
until "$bin" sim --games 1 --seed "$seed" --assets "$assets" 2>&1 | grep -q '100.0%'; do
  seed=$((seed + 1))
  [ "$seed" -le 50 ] || { echo "sim-vs-driver: no seed from 1 to 50 lasts the 60 days" >&2; exit 1; }
done
echo "seed $seed: survivor 6 lives the 60 days"

sim="" script="" boot=""
i=0
while [ "$i" -lt "$runs" ]; do
  sim="$sim $(cpu "$bin" sim --games 1 --seed "$seed" --assets "$assets")"
  grep -q '100.0%' "$tmp/out.txt" || { echo "sim-vs-driver: the seed-$seed game did not last the 60 days" >&2; exit 1; }
  script="$script $(cpu sh -c "exec \"\$0\" --headless --driver --seed $seed --assets \"\$1\" <\"\$2\"" "$bin" "$assets" "$tmp/days.jsonl")"
  grep -q 'EndView' "$tmp/out.txt" || { echo "sim-vs-driver: the plain script did not reach the end" >&2; exit 1; }
  boot="$boot $(cpu sh -c "exec \"\$0\" --headless --driver --seed $seed --assets \"\$1\" <\"\$2\"" "$bin" "$assets" "$tmp/quit.jsonl")"
  i=$((i + 1))
done
s=$(echo "$sim" | med)
p=$(echo "$script" | med)
b=$(echo "$boot" | med)
awk -v s="$s" -v p="$p" -v b="$b" -v n="$runs" -v d="$days" 'BEGIN {
  printf "holdout sim, one 60-day game (%d day ends): median CPU %.0f ms (%d runs)\n", d, s * 1000, n
  printf "plain driver script, the same day ends:   median CPU %.0f ms\n", p * 1000
  printf "start-up alone (driver, quit):            median CPU %.0f ms\n", b * 1000
  printf "ratio: whole process %.2fx; without the start-up %.2fx (goal <= 1.5x); sim per 60-day game %.0f ms (goal <= 60 ms)\n",
         s / p, (p - b > 0 ? (s - b) / (p - b) : 0), s * 1000
}'
