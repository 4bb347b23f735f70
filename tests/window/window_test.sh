#!/usr/bin/env bash
# The game in a real X window under Xvfb (a 1920 x 1440 screen): the window is 1600 x 1200 (scale 2),
# a click advances the text and lands where the same click lands at scale 1 in a headless run,
# Alt+Enter goes to full screen (letterboxed) and back, SIGTERM closes the game and writes the
# system file.
# usage: window_test.sh TESSEL TESSEL_HEADLESS DATA_DIR
set -euo pipefail
game=$1 headless=$2 data=$3
work=$(mktemp -d)
xvfb_pid= game_pid= wm_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private user: settings, lock and saves live in the work folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/share
mkdir -p "$HOME" "$XDG_CONFIG_HOME/brindle" "$XDG_RUNTIME_DIR" "$work/saves"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[tessel.exe]\nSAVE_FOLDER=%s\n' "$work/saves" > "$XDG_CONFIG_HOME/brindle/Install.ini"

# Xvfb picks a free display and writes its number.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# A window manager, as on a desktop: it gives focus and makes full screen windows.
openbox --sm-disable > "$work/wm.log" 2>&1 &
wm_pid=$!
sleep 0.5

# Under the sanitizers, the leak check stays with the headless tests: the desktop's own libraries
# (D-Bus, the GL driver) keep memory to the end of the process on purpose. The same holds for the
# headless run below, which starts inside this desktop session (its audio thread meets D-Bus).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$game" > "$work/game.log" 2>&1 &
game_pid=$!
wid=
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --name 'Tessel' 2>/dev/null | head -n1 || true)
  [[ -n "$wid" ]] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start: $(cat "$work/game.log")"
  sleep 0.1
done
[[ -n "$wid" ]] || fail "no window appeared"

# Bring the pointer in from outside so that the window sees it enter.
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool mousemove 0 0

size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
[[ "$(size)" == "1600x1200" ]] || fail "window is $(size), expected 1600x1200"

# The picture at scale 1 (nearest neighbour halves the whole factor exactly).
shot() { import -window "$wid" "$work/raw.png" && convert "$work/raw.png" -filter point -resize 50% "$1"; }
# Pixels that differ between two pictures.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
# Waits until the text has settled: two shots a second apart differ in little more than the
# blinking page cursor and the scene's slow ambient animation.
settle() {
  shot "$1"
  for _ in $(seq 30); do
    sleep 1
    shot "$work/next.png"
    (( $(differ "$1" "$work/next.png") < 4000 )) && return 0
    cp "$work/next.png" "$1"
  done
  fail "the picture never settled"
}

settle "$work/first.png"
xdotool mousemove --window "$wid" 800 600
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
settle "$work/second.png"
changed=$(differ "$work/first.png" "$work/second.png")
(( changed > 8000 )) || fail "the click did not advance the text ($changed pixels changed)"

# The same click at scale 1, headless: the same page.
cat > "$work/script.txt" <<SCRIPT
300 click left 400 300
900 shot $work/headless.png
SCRIPT
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$headless" --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" "$work/script.txt" ||
  fail "the headless run failed"
same=$(differ "$work/second.png" "$work/headless.png")
(( same < 4000 )) || fail "the window and the headless run show different pages ($same pixels differ)"

# Alt+Enter: full screen, the picture letterboxed at scale 2 in the middle of the 1920 x 1440 screen.
xdotool key --window "$wid" alt+Return
sleep 2
[[ "$(size)" == "1920x1440" ]] || fail "full screen window is $(size)"
import -window root "$work/root.png"
corner=$(convert "$work/root.png" -format '%[pixel:p{10,10}]' info:)
[[ "$corner" == "black" || "$corner" == "srgb(0,0,0)" || "$corner" == "rgb(0,0,0)" ]] || fail "no letterbox: corner is $corner"
convert "$work/root.png" -crop 1600x1200+160+120 +repage -filter point -resize 50% "$work/full.png"
same=$(differ "$work/second.png" "$work/full.png")
(( same < 4000 )) || fail "the full-screen picture differs from the window's ($same pixels)"
xdotool key --window "$wid" alt+Return
sleep 2
[[ "$(size)" == "1600x1200" ]] || fail "back in the window it is $(size)"

# SIGTERM closes as the close button does, without asking, and writes the system file.
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
(( status == 0 )) || fail "the game ended with $status: $(cat "$work/game.log")"
[[ "$(stat -c %s "$work/saves/TSL_X.SAV" 2>/dev/null)" == 20992 ]] || fail "no system file written"
echo "window test passed"
