# The playthrough headless (sourced): `play_headless HAND OUT` writes the tessel-headless script of
# playthrough.steps for the hand, runs it on a fake clock in a fresh save folder, and leaves the
# picture and the state dump of each step in OUT (NN.png, NN.json). Needs `headless`, `data` and
# the system file "$work/TSL_X.SAV" (tests/window/common.sh).
source "$(dirname "${BASH_SOURCE[0]}")/hands.sh"

# The most frames a step may take on the fake clock (33 ms each): a wait for a screen, and the
# turning of pages through a long story.
step_frames=3000
pages_frames=100000

# Conditions for tessel-headless: MEMBER!=@ is dropped (headless input always reaches the game before
# the frame whose state is looked at) and so is saved=N (checked on the save folder).
headless_conditions() {
  local condition out=()
  for condition in $1; do
    [[ $condition == *'!=@' || $condition == saved=* ]] || out+=("$condition")
  done
  echo "${out[*]}"
}

play_headless() { # $1 hand, $2 output folder
  local hand=$1 out=$2 frame=1 index=0 name action conditions line
  mkdir -p "$out/saves" "$out/config"
  cp "$work/TSL_X.SAV" "$out/saves/"
  {
    while IFS=$'\t' read -r name action conditions; do
      local step
      step=$(printf '%02d' "$index")
      while IFS= read -r line; do
        echo "$frame $line"
        case $line in key\ * | click\ * | button\ *) frame=$((frame + 2)) ;; *) frame=$((frame + 1)) ;; esac
      done < <(hand_events "$hand" $action)
      if [[ $action == pages || $action == skim ]]; then
        echo "$frame $action $pages_frames $hand $(headless_conditions "$conditions")"
        frame=$((frame + 1))
      fi
      echo "$frame waitfor $step_frames $(headless_conditions "$conditions") $settled"
      echo "$frame state $out/$step.json"
      echo "$frame shot $out/$step.png"
      frame=$((frame + 1))
      index=$((index + 1))
    done < <(playthrough_steps)
  } > "$out/script.txt"
  "$headless" --data "$data" --saves "$out/saves" --config "$out/config" "$out/script.txt" > "$out/run.log" 2>&1 ||
    fail "the $hand playthrough stopped: $(cat "$out/run.log")"
  # The saves the steps wait for.
  index=0
  while IFS=$'\t' read -r name action conditions; do
    for line in $conditions; do
      [[ $line == saved=* ]] && [[ ! -s "$out/saves/TSL_${line#saved=}.Sav" ]] && fail "the $hand playthrough's step $name saved nothing"
    done
    index=$((index + 1))
  done < <(playthrough_steps)
  return 0
}

# The save panel shows the time a slot was saved, which no two runs share: the date line of the
# row of the slot the playthrough saves into is blacked out before pictures of the panel are
# compared.
saved_slot=$(playthrough_steps | sed -n 's/.*saved=\([0-9]*\).*/\1/p' | head -n1)
date_mask() { # $1 picture, changed in place
  local top=$((48 + 138 * (saved_slot - 1)))
  convert "$1" -fill black -draw "rectangle 245,$((top + 10)) 445,$((top + 40))" "$1"
}
