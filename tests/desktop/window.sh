#!/bin/sh
# The desktop window on a real X server without a screen (Xvfb): it draws at the window's own pixels at any
# size, keeps its size and place between runs, and opens fullscreen when the settings say so, keeping the
# windowed place for later. Frames of the window go to OUT (window-540x960.png, window-900x700.png,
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

# A click at a design point (from the canvas's top left) of a window whose canvas is 720x1152 with bars
# at the sides, as both sizes used here give.
click() {
  set -- "$1" "$2" $(geometry)
  scale=$(echo "$6 / 1152" | bc -l)
  x=$(echo "($5 - 720 * $scale) / 2 + $1 * $scale" | bc -l)
  y=$(echo "$2 * $scale" | bc -l)
  xdotool mousemove --window "$wid" "${x%.*}" "${y%.*}" click 1
  sleep 1.5
}

# The settings view's fullscreen switch: on fills the screen at once, off gives the window back its place.
start
click 84 60    # 设置 on the menu
click 460 718  # 全屏: 开 (the row sits 670 below the top, 96 high)
[ "$(geometry)" = "0 0 $screen_w $screen_h" ] || fail "全屏 开 does not fill the ${screen_w}x${screen_h} screen: $(geometry)"
shot window-fullscreen.png
click 310 718  # 全屏: 关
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
