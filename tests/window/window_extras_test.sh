#!/usr/bin/env bash
# The extras in a real X window under Xvfb, by the keyboard alone: from the title the arrows and
# Enter open the extras page and its gallery; a thumbnail whose picture has been seen opens the
# viewer on that picture; Escape goes back to the gallery, and Escape again to the title. Each step
# shows in the window what a headless run of the same keys shows. EXIT ends the program.
#
# The picture is seen in an earlier headless session (a new game played past the glass on the
# workbench after the workshop tour), whose system file, with its seen-marks, both runs start from.
# usage: window_extras_test.sh TESSEL TESSEL_HEADLESS DATA_DIR
set -euo pipefail
game=$1 headless=$2 data=$3
source "$(dirname "$0")/common.sh"

start_button=(680 336) # タイトル.mbf: START
set_button=(395 416)   # the name dialog's 決定
scene=(400 200)        # a point of the story's picture that no menu covers
exit_button=(680 536)  # タイトル.mbf: EXIT
yes_button=(315 340)   # 終了ダイアログ.mbf: YES

# ---- A first session: the story until the glass on the workbench has been shown ----
mkdir -p "$work/first-saves"
cp "$work/TSL_X.SAV" "$work/first-saves/"
{
  echo "20 move ${start_button[*]}"
  echo "21 click left ${start_button[*]}"
  echo "30 move ${set_button[*]}"
  echo "31 click left ${set_button[*]}"
  echo "50 move ${scene[*]}"
  for frame in $(seq 60 12 2400); do echo "$frame click left ${scene[*]}"; done
  echo "2400 quit"
} > "$work/first.txt"
"$headless" --data "$data" --saves "$work/first-saves" --config "$work/headless-config" "$work/first.txt" ||
  fail "the first session failed"
cp "$work/first-saves/TSL_X.SAV" "$work/TSL_X.SAV"
note "first session done"

# ---- The headless run of the keys ----
# The title's main page: START, LOAD, CONFIG, OMAKE in reading order (quick load and the key are
# disabled); its extras page: cg first. In the gallery the first thumbnail takes the focus.
keys=(Down Down Down Down Enter Down Enter Down Enter Escape Escape)
names=(Down Down Down Down Return Down Return Down Return Escape Escape)
mkdir -p "$work/headless-saves"
cp "$work/TSL_X.SAV" "$work/headless-saves/"
{
  frame=30
  for i in "${!keys[@]}"; do
    echo "$frame key ${keys[i]}"
    echo "$frame state $work/step$i.json"
    echo "$frame shot $work/step$i.png"
    frame=$((frame + 3))
  done
} > "$work/keys.txt"
"$headless" --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" "$work/keys.txt" ||
  fail "the headless run failed"
# After cg: the gallery (mode 5); after the thumbnail's Enter: the viewer; then back; then the title.
[[ "$(member mode "$work/step6.json")" == 5 ]] || fail "the headless run is not in the extras: $(cat "$work/step6.json")"
[[ "$(member mode "$work/step10.json")" == 2 ]] || fail "the headless run is not back at the title"
(($(differ "$work/step8.png" "$work/step9.png") > same_page)) || fail "the headless viewer shows the gallery"
note "headless run done"

start_desktop
start_game
note "window shown"
wait_state '"mode": 2'
for i in "${!names[@]}"; do
  xdotool key "${names[i]}"
  wait_state "\"mode\": $(member mode "$work/step$i.json")"
  case $i in
    6) wait_picture window "$work/step6.png" "the gallery" ;;
    8) wait_picture window "$work/step8.png" "the viewer" ;;
    9) wait_picture window "$work/step9.png" "the gallery after the viewer" ;;
    10) wait_picture window "$work/step10.png" "the title" ;;
  esac
done
# EXIT and YES end the program, which writes its system file before the folder goes.
click "${exit_button[@]}"
wait_state '"mode": 12'
click "${yes_button[@]}"
wait_game_end
note "window extras test passed"
