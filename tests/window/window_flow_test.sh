#!/usr/bin/env bash
# A new reader's first session in a real X window under Xvfb (with a window manager), with the mouse
# and the keyboard only: the game starts at the title; START opens the heroine name dialog; the
# edits are emptied and a kana name is typed as text from the keyboard (the characters bound to
# spare keys of the X keyboard map, as a Japanese layout would have them); 決定 starts the story,
# whose first page shows the typed name as a headless run that typed the same name shows it; the
# window menu's SYSTEM tab opens the system menu, "タイトルへ戻る" and YES go back to the title;
# EXIT and YES end the program with status 0, and the system file holds the typed name.
#
# The game keeps its state in a file (TESSEL_STATE_FILE); the test waits for states (the mode, the
# name dialog and what its edits hold, the page wait at the headless run's position) and for the
# window to show the expected picture, each within a deadline, never for a fixed time.
# usage: window_flow_test.sh TESSEL TESSEL_HEADLESS DATA_DIR
set -euo pipefail
game=$1 headless=$2 data=$3
source "$(dirname "$0")/common.sh"

surname=はる given_name=ゆい

# Places in the 800 x 600 picture (the picture sets' parts and the name dialog's layout).
start_button=(680 336)  # タイトル.mbf: START, 180 x 36 at 590, 318
exit_button=(680 536)   # タイトル.mbf: EXIT, 180 x 36 at 590, 518
set_button=(395 416)    # the name dialog's 決定, 406 x 50 at 192, 391
yes_button=(315 340)    # タイトルダイアログ.mbf and 終了ダイアログ.mbf: YES, 130 x 40 at 250, 320

# The text a state dump says the message window shows.
shown_text() { grep -o '"text": "[^"]*"' "$1"; }

# ---- The headless run: the same session on a fake clock, the name given as text ----
mkdir -p "$work/headless-saves"
cp "$work/TSL_X.SAV" "$work/headless-saves/"
cat > "$work/script.txt" <<SCRIPT
20 move ${start_button[*]}
21 click left ${start_button[*]}
21 shot $work/dialog.png
22 key End
23 key Backspace
24 key Backspace
25 key Backspace
26 key Backspace
27 text $surname
28 key Tab
29 key End
30 key Backspace
31 key Backspace
32 key Backspace
33 key Backspace
34 text $given_name
35 state $work/names.json
35 shot $work/names.png
36 move ${set_button[*]}
37 click left ${set_button[*]}
300 state $work/page1.json
300 shot $work/page1.png
SCRIPT
"$headless" --data "$data" --saves "$work/headless-saves" --config "$work/headless-config" "$work/script.txt" ||
  fail "the headless run failed"
note "headless run done"
names="\"names\": [\"$surname\", \"$given_name\"]"
grep -qF "$names" "$work/names.json" || fail "the headless dialog does not hold the name: $(cat "$work/names.json")"
(($(differ "$work/dialog.png" "$work/names.png") > same_page)) || fail "the headless dialog does not show the typed name"
[[ "$(member mode "$work/page1.json")" == 4 && "$(member state "$work/page1.json")" == 12 ]] ||
  fail "the headless run is not at a page wait of the story: $(cat "$work/page1.json")"
position1=$(member position "$work/page1.json")
grep -qF "$given_name" <(shown_text "$work/page1.json") ||
  fail "the headless first page does not show the name: $(cat "$work/page1.json")"

start_desktop

bind_characters "$surname$given_name"
note "kana bound to keys"
key() { xdotool key "$@"; }

# ---- The session in the window ----
start_game
note "window shown"
wait_state '"mode": 2'
click "${start_button[@]}"
wait_state '"mode": 2' '"dialog": "name"'
note "name dialog open"
# The surname edit has the focus with its text.
key End BackSpace BackSpace BackSpace BackSpace
wait_state '"names": ["", "Ria"]'
type_text "$surname"
wait_state "\"names\": [\"$surname\", \"Ria\"]"
key Tab End BackSpace BackSpace BackSpace BackSpace
wait_state "\"names\": [\"$surname\", \"\"]"
type_text "$given_name"
wait_state "$names"
wait_picture window "$work/names.png" "the name dialog with the typed name"
note "name typed"
click "${set_button[@]}"

# The story's first page, whole, with the typed name.
wait_state '"mode": 4' '"dialog": ""' '"state": 12' "\"position\": $position1"
grep -qF "$given_name" <(shown_text "$state") || fail "the first page does not show the name: $(cat "$state")"
wait_picture window "$work/page1.png" "the first page"
note "first page shown"

# The system menu, back to the title, yes.
back_to_title
note "back at the title"

# EXIT, yes: the program ends and keeps the name in the system file.
click "${exit_button[@]}"
wait_state '"mode": 12'
click "${yes_button[@]}"
wait_game_end
# A name field of the system file: CP932 bytes, then NULs, 8 bytes in all.
name_field() { od -An -v -tx1 -j "$1" -N 8 "$work/saves/TSL_X.SAV" | tr -d ' \n'; } # $1 offset
cp932_field() { # $1 UTF-8 name
  local hex
  hex=$(printf %s "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n')
  while ((${#hex} < 16)); do hex+=00; done
  echo "$hex"
}
[[ "$(name_field 128)" == "$(cp932_field "$surname")" ]] || fail "the system file's surname is $(name_field 128)"
[[ "$(name_field 136)" == "$(cp932_field "$given_name")" ]] || fail "the system file's given name is $(name_field 136)"
note "window flow test passed"
