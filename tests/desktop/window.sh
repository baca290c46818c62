#!/bin/sh
# The desktop window on a real X server without a screen (Xvfb): it draws at the window's own pixels at any
# size, keeps its size and place between runs, and opens fullscreen when the settings say so, keeping the
# windowed place for later. Its clicks land where the game's own `screen` answer puts each control.
# Frames of the window go to OUT (window-540x960.png, window-900x700.png,
# window-fullscreen.png).
#   tests/desktop/window.sh BUILD_DIR SOURCE_DIR [OUT]
set -eu
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
out=${3:-$build/window}
screen_w=1400
screen_h=1000

if [ "${HOLDOUT_WINDOW_INSIDE:-}" != 1 ]; then
  for tool in xvfb-run xdotool xwininfo xwd python3 bc; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "window: skipped ($tool is not installed; scripts/install-deps.sh installs xvfb, xdotool and x11-apps)"
      exit 0
    fi
  done
  HOLDOUT_WINDOW_INSIDE=1 exec xvfb-run -a -s "-screen 0 ${screen_w}x${screen_h}x24" sh "$0" "$build" "$src" "$out"
fi

fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  exit 1
}

# Fullscreen is the window manager's to grant on X11: openbox, where it is installed.
wm=""
if command -v openbox >/dev/null 2>&1; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi

mkdir -p "$out"
rm -f "$out"/window-*.png "$out"/prefs.sqlite*
prefs="$out/prefs.sqlite"
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
# Under the sanitizers: the libraries SDL's X11 video loads (D-Bus, and some it unloads before the report)
# keep allocations at exit that are not the game's; the game's own are checked by every other test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The game in a window; the id of its window once it shows.
start() {
  "$build/holdout" --assets "$src/assets" --prefs "$prefs" --seed 1 >"$out/game.log" 2>&1 &
  pid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || fail "no window showed (log: $(cat "$out/game.log"))"
  sleep 2  # the menu's first frames
}

# "X Y W H" of the window on the screen.
geometry() {
  xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}
                             END{print x, y, w, h}'
}

shot() {
  # shellcheck disable=SC2046
  xwd -root -silent | python3 "$src/scripts/xwd2png.py" - "$out/$1" $(geometry)
  echo "window: $1 ($(geometry | awk '{print $3 "x" $4 " at " $1 "," $2}'))"
}

# Closing the window as the window manager does: SDL turns the signal into a quit.
stop() {
  kill -TERM "$pid"
  wait "$pid" || fail "the game did not end cleanly"
  pid=""
}

# The settings the game kept, as the store holds them.
kept() {
  printf '%s\n' '{"cmd":"prefs","op":"get","key":"settings"}' |
    "$build/holdout" --headless --driver --assets "$src/assets" --prefs "$prefs" |
    python3 -c 'import json,sys; print(json.dumps(json.loads(json.loads(sys.stdin.readline())["value"]).get(sys.argv[1]), sort_keys=True))' "$1"
}

start
[ "$(geometry)" = "$(geometry | awk '{print $1, $2}') 540 960" ] || fail "the first window is not 540x960: $(geometry)"
shot window-540x960.png

xdotool windowsize "$wid" 900 700
xdotool windowmove "$wid" 120 80
sleep 2
# A window manager puts its frame at the place asked, and the window inside the frame.
left=$(geometry)
[ "$(echo "$left" | awk '{print $3, $4}')" = "900 700" ] || fail "the window did not take 900x700: $left"
shot window-900x700.png
stop
place=$(kept window)
echo "$place" | grep -q '"h": 700, "w": 900' || fail "the size kept: $place"

start
[ "$(geometry)" = "$left" ] || fail "the second run opened at $(geometry), not where the first was left ($left)"
stop

if [ -z "$wm" ]; then
  echo "window: passed; fullscreen not tried (no window manager: openbox is not installed)"
  exit 0
fi

# Where a control is in the window now: the game's own `screen` answer (its rect in design units)
# for a frame of the window's size, after the driver commands given, placed on the window's pixels
# as the window places its canvas (as large as fits, in the middle). Prints the centre, "X Y".
centre() {
  control=$1
  shift
  printf '%s\n' "$@" '{"cmd":"screen"}' '{"cmd":"state","only":["canvas"]}' >"$out/probe.jsonl"
  # shellcheck disable=SC2046
  set -- $(geometry)
  "$build/holdout" --screenshot "$out/probe.png" --size "${3}x${4}" --driver-script "$out/probe.jsonl" \
    --assets "$src/assets" --seed 1 >"$out/probe.out" 2>"$out/probe.log" ||
    fail "the probe of $control did not play (log: $(cat "$out/probe.log"))"
  python3 - "$control" "$3" "$4" "$out/probe.out" <<'EOF_PY' || fail "no place for $control"
import json, sys
path, w, h = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
answers = [json.loads(line) for line in open(sys.argv[4], encoding='utf-8') if line.startswith('{')]
screen, canvas = answers[-2], answers[-1]['state']['canvas']
rect = next((c['rect'] for c in screen['controls'] if c['path'] == path), None)
if rect is None:
    sys.exit('window: %s is not on the screen: %s' % (path, [c['path'] for c in screen['controls']]))
scale = min(w / canvas['width'], h / canvas['height'])
left, top = (w - canvas['width'] * scale) / 2, (h - canvas['height'] * scale) / 2
print(int(left + (rect[0] + rect[2] / 2) * scale), int(top + (rect[1] + rect[3] / 2) * scale))
EOF_PY
}

# A click on a control where the game says it is (see centre).
click() {
  # shellcheck disable=SC2046
  set -- $(centre "$@")
  [ $# = 2 ] || fail "no place to click"
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  sleep 1.5
}

# The settings view's fullscreen switch: on fills the screen at once, off gives the window back its place.
open_settings='{"cmd":"tap","target":{"path":"Canvas/MenuView/Settings"}}'
later='{"cmd":"advance","seconds":1}'
start
click Canvas/MenuView/Settings
click Canvas/SettingsView/Fullscreen/On "$open_settings" "$later"
[ "$(geometry)" = "0 0 $screen_w $screen_h" ] || fail "全屏 开 does not fill the ${screen_w}x${screen_h} screen: $(geometry)"
shot window-fullscreen.png
click Canvas/SettingsView/Fullscreen/Off "$open_settings" "$later"
[ "$(geometry)" = "$left" ] || fail "全屏 关 left the window at $(geometry), not back at $left"
stop
[ "$(kept fullscreen)" = false ] || fail "fullscreen off was not kept"

# Fullscreen kept in the settings: the next run fills the screen, and the windowed place stays kept.
settings=$(printf '%s\n' '{"cmd":"prefs","op":"get","key":"settings"}' |
  "$build/holdout" --headless --driver --assets "$src/assets" --prefs "$prefs" |
  python3 -c 'import json,sys; v=json.loads(json.loads(sys.stdin.readline())["value"]); v["fullscreen"]=True; print(json.dumps(json.dumps(v)))')
printf '{"cmd":"prefs","op":"set","key":"settings","value":%s}\n' "$settings" |
  "$build/holdout" --headless --driver --assets "$src/assets" --prefs "$prefs" >/dev/null
start
[ "$(geometry)" = "0 0 $screen_w $screen_h" ] || fail "fullscreen does not fill the ${screen_w}x${screen_h} screen: $(geometry)"
stop
[ "$(kept fullscreen)" = true ] || fail "fullscreen was not kept"
[ "$(kept window)" = "$place" ] || fail "the windowed place was lost: $(kept window), not $place"
kill "$wm"
echo "window: passed"
