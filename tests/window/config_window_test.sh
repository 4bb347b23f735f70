#!/usr/bin/env bash
# The configuration screen in a real X window under Xvfb (with a window manager), by the keyboard
# only: from the title, the arrows and Enter open CONFIG, which shows the picture a headless run of
# the same keys shows; on its screen row Right switches to full screen and Left back to the window;
# on the music volume row Right twice raises the music two steps; Escape closes the screen, back at
# the title, and the system file already holds the new volume and the window setting.
#
# The game keeps its state in a file (TESSEL_STATE_FILE); the test waits for states (the mode, full
# screen, the window's size) and for the window to show the expected picture, each within a
# deadline, never for a fixed time.
# usage: config_window_test.sh TESSEL TESSEL_HEADLESS DATA_DIR
set -euo pipefail
game=$1 headless=$2 data=$3
source "$(dirname "$0")/common.sh"

# The title's items in reading order with the mouse away: START, LOAD, CONFIG (no quick save yet).
to_config=(Down Down Down Return)
# The screen's rows from the top: skip, speed, font, wait, then music, effects, voices and the first
# character's voice (each a switch row and a volume row), transitions, and the screen row.
screen_row=14
music_volume_row=6

# ---- The headless run: the same keys on a fake clock ----
mkdir -p "$work/headless-saves"
cp "$work/TSL_X.SAV" "$work/headless-saves/"
{
  frame=20
  for name in "${to_config[@]/Return/Enter}"; do echo "$frame key $name"; frame=$((frame + 1)); done
  echo "$((frame + 5)) state $work/config.json"
  echo "$((frame + 5)) shot $work/config.png"
} > "$work/script.txt"
"$headless" --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" "$work/script.txt" ||
  fail "the headless run failed"
[[ "$(member mode "$work/config.json")" == 11 ]] || fail "the headless run did not open the screen: $(cat "$work/config.json")"
note "headless run done"

start_desktop
key() { xdotool key "$@"; }
# The system file's little-endian number of `size` bytes at `offset`.
stored() { od -An -v -tu"$2" -j "$1" -N "$2" "$work/saves/TSL_X.SAV" | tr -d ' \n'; } # $1 offset, $2 size

start_game
note "window shown"
wait_state '"mode": 2'
key "${to_config[@]}"
wait_state '"mode": 11'
wait_picture window "$work/config.png" "the configuration screen"
note "configuration screen shown"

# Full screen from the screen row, and back.
for _ in $(seq "$screen_row"); do key Down; done
key Right
wait_state '"mode": 11' '"full_screen": true'
note "full screen"
key Left
wait_state '"mode": 11' '"full_screen": false'
wait_size 1600x1200
note "back in the window"

# The music two steps up from the stored step (the test's system file holds volume 0, step 1): step
# 3, volume 22.
for _ in $(seq $((screen_row - music_volume_row))); do key Up; done
key Right Right
key Escape
wait_state '"mode": 2' '"full_screen": false'
note "back at the title"
[[ "$(stored 80 2)" == 22 ]] || fail "the system file's music volume is $(stored 80 2)"
[[ "$(stored 10 1)" == 0 ]] || fail "the system file's full-screen byte is $(stored 10 1)"
note "configuration window test passed"
