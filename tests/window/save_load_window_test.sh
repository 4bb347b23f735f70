#!/usr/bin/env bash
# A saved game in a real X window under Xvfb: the story's first page is saved into slot 2 with the
# mouse (the window menu's SYSTEM tab, the system menu's SAVE, the second row, the action button);
# the panel is left, the game goes back to the title; the keyboard alone then opens LOAD, picks the
# newest save and loads it; the window shows the page as it was when it was saved, name plate
# included.
#
# The test waits for states (the mode, the page wait, the slot file, the restore) and for the
# window to show the expected picture, each within a deadline, never for a fixed time.
# usage: save_load_window_test.sh TESSEL TESSEL_HEADLESS DATA_DIR
set -euo pipefail
game=$1 headless=$2 data=$3
source "$(dirname "$0")/common.sh"

# Places in the 800 x 600 picture (the sample's picture sets).
system_tab=(451 415)   # WinMenu.mbf: SYSTEM, 70 x 30 at 416, 400
save_item=(400 180)    # SysMenu.mbf: SAVE, 240 x 40 at 280, 160
second_row=(353 255)   # セーブ・ロード.mbf pages: rows 694 x 138 from 6, 48
action_button=(621 25) # セーブ・ロード.mbf: action

key() { xdotool key "$@"; }

# ---- The headless run: the first page and its place in the story, on a fake clock ----
mkdir -p "$work/headless-saves"
cp "$work/TSL_X.SAV" "$work/headless-saves/"
cat > "$work/script.txt" <<SCRIPT
100 state $work/page1.json
100 shot $work/page1.png
SCRIPT
"$headless" --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" --scenario NewGame \
  "$work/script.txt" || fail "the headless run failed"
[[ "$(member state "$work/page1.json")" == 12 ]] || fail "the headless run is not at a page wait: $(cat "$work/page1.json")"
position=$(member position "$work/page1.json")

start_desktop
start_game --scenario NewGame
wait_state '"mode": 4' '"state": 12' "\"position\": $position"
wait_picture window "$work/page1.png" "the first page"
note "first page shown"

# ---- Save into slot 2 with the mouse ----
click "${system_tab[@]}"
wait_state '"mode": 4' '"paused": true'
click "${save_item[@]}"
wait_state '"mode": 10'
click "${second_row[@]}"
click "${action_button[@]}"
limit=$((SECONDS + deadline))
until [[ -s "$work/saves/TSL_2.Sav" ]]; do
  ((SECONDS < limit)) || fail "slot 2 was never written: $(ls "$work/saves") $(cat "$state")"
  sleep 0.1
done
note "slot 2 saved"
# The right button leaves the panel for the story.
xdotool mousedown 3 mouseup 3
wait_state '"mode": 4'

# ---- Back to the title ----
back_to_title
note "back at the title"

# ---- LOAD with the keyboard: the focus goes to START, then LOAD; the panel opens on the newest
# save with its row selected, and Enter loads it ----
key Down Down Return
wait_state '"mode": 10'
key Return
wait_state '"mode": 4' '"last_load": "restored"' '"state": 12' "\"position\": $position"
wait_picture window "$work/page1.png" "the loaded page"
note "save and load test passed"
