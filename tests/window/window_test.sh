#!/usr/bin/env bash
# The game in a real X window under Xvfb (a 1920 x 1440 screen with a window manager), once through
# each way of presenting (the window's surface and SDL's renderer, forced by TESSEL_PRESENT): the
# window is 1600 x 1200 (scale 2) and shows the page a headless run shows at the same place in the
# story; a click there advances to the same next page; Alt+Enter goes to full screen (the picture
# letterboxed at scale 2) and back, its Enter turning the page each time as in the headless run; a window hidden and shown again is painted anew; SIGTERM closes
# the game and writes the system file.
#
# The game keeps its state in a file (TESSEL_STATE_FILE); the test waits for states (a page wait at
# the headless run's position, full screen on or off) and for the window to show the expected
# picture, each within a deadline, never for a fixed time. Both runs start from a system file with
# instant text, so that a page is whole as soon as its wait begins.
# usage: window_test.sh TESSEL TESSEL_HEADLESS DATA_DIR
set -euo pipefail
game=$1 headless=$2 data=$3
source "$(dirname "$0")/common.sh"

# ---- The headless run: the pages and their places in the story, on a fake clock ----
mkdir -p "$work/headless-saves"
cp "$work/TSL_X.SAV" "$work/headless-saves/"
cat > "$work/script.txt" <<SCRIPT
100 state $work/page1.json
100 shot $work/page1.png
101 click left 400 300
160 state $work/page2.json
160 shot $work/page2.png
161 key Alt+Enter
220 state $work/page3.json
220 shot $work/page3.png
221 key Alt+Enter
280 state $work/page4.json
280 shot $work/page4.png
SCRIPT
"$headless" --scenario NewGame --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" "$work/script.txt" ||
  fail "the headless run failed"
note "headless run done"
for page in page1 page2 page3 page4; do
  [[ "$(member state "$work/$page.json")" == 12 ]] || fail "the headless run is not at a page wait: $(cat "$work/$page.json")"
done
position1=$(member position "$work/page1.json") position2=$(member position "$work/page2.json")
position3=$(member position "$work/page3.json") position4=$(member position "$work/page4.json")
[[ "$position1" != "$position2" ]] || fail "the headless click did not advance the story"
(( $(differ "$work/page1.png" "$work/page2.png") > 8000 )) || fail "the headless pages do not differ"

start_desktop

# ---- One run of the game in its window ----
run_window() {  # $1 the way of presenting: surface or renderer
  path=$1 run_label=$1
  TESSEL_PRESENT=$path start_game --scenario NewGame
  note "$path: window shown"

  # The first page, whole, as the headless run shows it at the same place in the story.
  wait_state "\"present\": \"$path\"" '"state": 12' "\"position\": $position1"
  wait_picture window "$work/page1.png" "the first page"
  note "$path: first page shown"
  # A click in the window advances to the same next page.
  click 400 300
  wait_state '"state": 12' "\"position\": $position2"
  wait_picture window "$work/page2.png" "the second page"
  note "$path: second page shown"

  # Alt+Enter: full screen, the picture letterboxed at scale 2 in the middle of the 1920 x 1440 screen;
  # the Enter goes on to the story and turns the page, as in the headless run.
  xdotool key --window "$wid" alt+Return
  wait_state '"full_screen": true' "\"position\": $position3"
  wait_size 1920x1440
  wait_picture screen "$work/page3.png" "the full-screen picture"
  local corner
  corner=$(convert "$work/raw.png" -format '%[pixel:p{10,10}]' info:)
  [[ "$corner" == "black" || "$corner" == "srgb(0,0,0)" || "$corner" == "rgb(0,0,0)" ]] ||
    fail "no letterbox: the corner is $corner"
  note "$path: full screen shown"
  # And back into the window, the picture shown again.
  xdotool key --window "$wid" alt+Return
  wait_state '"full_screen": false' "\"position\": $position4"
  wait_size 1600x1200
  wait_picture window "$work/page4.png" "the picture back in the window"
  # A window hidden and shown again has lost its pixels (the server keeps none): it is painted anew.
  xdotool windowunmap --sync "$wid"
  xdotool windowmap --sync "$wid"
  wait_picture window "$work/page4.png" "the picture after the window was shown again"
  note "$path: window painted again"

  # SIGTERM closes as the close button does, without asking, and writes the system file.
  kill -TERM "$game_pid"
  wait_game_end
  [[ "$(stat -c %s "$work/saves/TSL_X.SAV" 2>/dev/null)" == 20992 ]] || fail "no system file written"
  note "window test passed through the $path"
}

run_window surface
run_window renderer
