#!/usr/bin/env bash
# The game in a real X window under Xvfb (a 1920 x 1440 screen with a window manager), once through
# each way of presenting (the window's surface and SDL's renderer, forced by TESSEL_PRESENT): the
# window is 1600 x 1200 (scale 2) and shows the page a headless run shows at the same place in the
# story; a click there advances to the same next page; Alt+Enter goes to full screen (the picture
# letterboxed at scale 2) and back; a window hidden and shown again is painted anew; SIGTERM closes
# the game and writes the system file.
#
# The game keeps its state in a file (TESSEL_STATE_FILE); the test waits for states (a page wait at
# the headless run's position, full screen on or off) and for the window to show the expected
# picture, each within a deadline, never for a fixed time. Both runs start from a system file with
# instant text, so that a page is whole as soon as its wait begins.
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
# Progress with the seconds since the start, to tell a slow step from a stuck one.
note() { echo "[${SECONDS}s] $*"; }
# How long a wait for one state may take, in seconds: far beyond what a loaded machine needs.
deadline=90

# A private user: settings, lock and saves live in the work folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/share
mkdir -p "$HOME" "$XDG_CONFIG_HOME/brindle" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The system file: every setting 0, the fastest text (a page is shown whole at once).
head -c 20992 /dev/zero > "$work/TSL_X.SAV"
printf 'TSL0' | dd of="$work/TSL_X.SAV" conv=notrunc status=none
# Under the sanitizers, the leak check stays with the headless tests: the desktop's own libraries
# (D-Bus, the GL driver) keep memory to the end of the process on purpose. The same holds for the
# headless run, which starts inside this desktop session (its audio thread meets D-Bus).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Pixels that differ between two pictures.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
# Two pictures of the same page differ only in the blinking page cursor (about 450 pixels);
# two pages differ in their text (over 8000).
same_page=2000

# ---- The headless run: the pages and their places in the story, on a fake clock ----
mkdir -p "$work/headless-saves"
cp "$work/TSL_X.SAV" "$work/headless-saves/"
cat > "$work/script.txt" <<SCRIPT
100 state $work/page1.json
100 shot $work/page1.png
101 click left 400 300
160 state $work/page2.json
160 shot $work/page2.png
SCRIPT
"$headless" --scenario NewGame --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" "$work/script.txt" ||
  fail "the headless run failed"
note "headless run done"
# A member of a state dump ("state", "position", ...).
member() { sed -n "s/.*\"$1\": \([^,]*\),.*/\1/p" "$2"; }
for page in page1 page2; do
  [[ "$(member state "$work/$page.json")" == 12 ]] || fail "the headless run is not at a page wait: $(cat "$work/$page.json")"
done
position1=$(member position "$work/page1.json") position2=$(member position "$work/page2.json")
[[ "$position1" != "$position2" ]] || fail "the headless click did not advance the story"
(( $(differ "$work/page1.png" "$work/page2.png") > 8000 )) || fail "the headless pages do not differ"

# ---- The desktop ----
# Xvfb picks a free display and writes its number.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# A window manager, as on a desktop: it gives focus and makes full screen windows. It is there once
# it has named its check window on the root window.
openbox --sm-disable > "$work/wm.log" 2>&1 &
wm_pid=$!
limit=$((SECONDS + deadline))
until [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true)" == *"window id"* ]]; do
  kill -0 "$wm_pid" 2>/dev/null || fail "the window manager ended: $(cat "$work/wm.log")"
  (( SECONDS < limit )) || fail "the window manager did not start: $(cat "$work/wm.log")"
  sleep 0.1
done
note "desktop ready"

# ---- One run of the game in its window ----
state=$work/state.json
# Waits until the game's state dump holds every `"member": value` given.
wait_state() {
  local limit=$((SECONDS + deadline)) want
  while :; do
    if [[ -s "$state" ]]; then
      local all=1
      for want in "$@"; do grep -qF "$want," "$state" || all=0; done
      (( all )) && return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
    (( SECONDS < limit )) || fail "the game never reached $*: $(cat "$state" 2>/dev/null)"
    sleep 0.1
  done
}
size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
wait_size() {
  local limit=$((SECONDS + deadline))
  until [[ "$(size)" == "$1" ]]; do
    (( SECONDS < limit )) || fail "the window is $(size), expected $1"
    sleep 0.1
  done
}
# The window's picture at scale 1 (nearest neighbour halves the whole factor exactly); in full
# screen, the middle of the screen where the letterboxed picture is.
shot() {
  if [[ "$1" == window ]]; then
    import -window "$wid" "$work/raw.png"
    convert "$work/raw.png" -filter point -resize 50% "$work/shown.png"
  else
    import -window root "$work/raw.png"
    convert "$work/raw.png" -crop 1600x1200+160+120 +repage -filter point -resize 50% "$work/shown.png"
  fi
}
# Waits until the window (or the full screen) shows the page of a headless picture.
wait_picture() {  # $1 window|screen, $2 the headless picture, $3 what it is
  local limit=$((SECONDS + deadline)) changed
  while :; do
    shot "$1"
    changed=$(differ "$work/shown.png" "$2")
    (( changed < same_page )) && return 0
    (( SECONDS < limit )) || fail "$path: $3 differs from the headless run ($changed pixels)"
    sleep 0.2
  done
}

run_window() {  # $1 the way of presenting: surface or renderer
  path=$1
  rm -rf "$work/saves" "$state"
  mkdir -p "$work/saves"
  cp "$work/TSL_X.SAV" "$work/saves/"
  printf '[tessel.exe]\nSAVE_FOLDER=%s\n' "$work/saves" > "$XDG_CONFIG_HOME/brindle/Install.ini"
  TESSEL_PRESENT=$path TESSEL_STATE_FILE=$state "$game" --scenario NewGame > "$work/game.log" 2>&1 &
  game_pid=$!
  wid=
  local limit=$((SECONDS + deadline))
  while [[ -z "$wid" ]]; do
    wid=$(xdotool search --onlyvisible --name 'Tessel' 2>/dev/null | head -n1 || true)
    kill -0 "$game_pid" 2>/dev/null || fail "$path: the game ended at start: $(cat "$work/game.log")"
    (( SECONDS < limit )) || fail "$path: no window appeared"
    sleep 0.1
  done
  # Bring the pointer in from outside so that the window sees it enter.
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  xdotool mousemove 0 0
  wait_size 1600x1200
  note "$path: window shown"

  # The first page, whole, as the headless run shows it at the same place in the story.
  wait_state "\"present\": \"$path\"" '"state": 12' "\"position\": $position1"
  wait_picture window "$work/page1.png" "the first page"
  note "$path: first page shown"
  # A click in the window advances to the same next page.
  xdotool mousemove --window "$wid" 800 600
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  wait_state '"state": 12' "\"position\": $position2"
  wait_picture window "$work/page2.png" "the second page"
  note "$path: second page shown"

  # Alt+Enter: full screen, the picture letterboxed at scale 2 in the middle of the 1920 x 1440 screen.
  xdotool key --window "$wid" alt+Return
  wait_state '"full_screen": true'
  wait_size 1920x1440
  wait_picture screen "$work/page2.png" "the full-screen picture"
  local corner
  corner=$(convert "$work/raw.png" -format '%[pixel:p{10,10}]' info:)
  [[ "$corner" == "black" || "$corner" == "srgb(0,0,0)" || "$corner" == "rgb(0,0,0)" ]] ||
    fail "$path: no letterbox: the corner is $corner"
  note "$path: full screen shown"
  # And back into the window, the picture shown again.
  xdotool key --window "$wid" alt+Return
  wait_state '"full_screen": false'
  wait_size 1600x1200
  wait_picture window "$work/page2.png" "the picture back in the window"
  # A window hidden and shown again has lost its pixels (the server keeps none): it is painted anew.
  xdotool windowunmap --sync "$wid"
  xdotool windowmap --sync "$wid"
  wait_picture window "$work/page2.png" "the picture after the window was shown again"
  note "$path: window painted again"

  # SIGTERM closes as the close button does, without asking, and writes the system file.
  kill -TERM "$game_pid"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  (( status == 0 )) || fail "$path: the game ended with $status: $(cat "$work/game.log")"
  [[ "$(stat -c %s "$work/saves/TSL_X.SAV" 2>/dev/null)" == 20992 ]] || fail "$path: no system file written"
  note "window test passed through the $path"
}

run_window surface
run_window renderer
