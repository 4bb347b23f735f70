#!/usr/bin/env bash
# The whole playthrough of the sample game (playthrough.steps) headless, on a fake clock: with mouse
# and keyboard twice, which give the same picture at every step; with the keyboard alone; with a
# game controller, whose buttons reach the game through the window's controller-to-key mapping and
# give the same picture as the keyboard at every step. Every hand reaches the same ending.
# usage: headless_playthrough_test.sh TESSEL_HEADLESS DATA_DIR
set -euo pipefail
headless=$1 data=$2
source "$(dirname "$0")/../window/common.sh"
source "$(dirname "$0")/headless_play.sh"

for run in mouse mouse-again keys pad; do
  run_label=$run
  play_headless "${run%-again}" "$work/$run"
  note "$run playthrough done"
done
run_label=

steps=$(playthrough_steps | wc -l)
same_pictures() { # $1, $2 runs
  local step a b
  for ((step = 0; step < steps; step++)); do
    a=$work/$1/$(printf %02d $step).png b=$work/$2/$(printf %02d $step).png
    cmp -s "$a" "$b" && continue
    if [[ "$(jq .mode "${a%.png}.json")" == 10 ]]; then
      cp "$a" "$work/a.png"
      cp "$b" "$work/b.png"
      date_mask "$work/a.png"
      date_mask "$work/b.png"
      a=$work/a.png b=$work/b.png
    fi
    [[ "$(differ "$a" "$b")" == 0 ]] ||
      fail "step $step ($(playthrough_steps | sed -n "$((step + 1))p" | cut -f1)) differs between the $1 and $2 runs"
  done
}
same_pictures mouse mouse-again
same_pictures keys pad

# The same ending: the flags and registers of the story when it came back to the title.
ending=$(playthrough_steps | awk -F'\t' '$1 == "ending" {print NR - 1}')
ending_state() { jq -c '{flags, registers}' "$work/$1/$(printf %02d "$ending").json"; }
for run in keys pad; do
  [[ "$(ending_state "$run")" == "$(ending_state mouse)" ]] ||
    fail "the $run run ended otherwise: $(ending_state "$run"), the mouse run: $(ending_state mouse)"
done
note "headless playthrough test passed"
