#!/usr/bin/env bash
# The whole playthrough of the sample game (tests/playthrough/playthrough.steps) in a real X window
# under Xvfb: xdotool plays every step with the mouse and the keyboard (the kana name typed from the
# keyboard), from the title through the name dialog, choices, a save into slot 2, the title, the
# load of that slot, skip with Ctrl, the backlog with the wheel, the configuration screen, to the
# ending and back to the title, then the replay of an earned scene from the extras. After each step
# the test waits for the step's state in the game's state file, then for the window to show the
# picture a headless run of the same steps showed.
#
# The game played is the build installed into a temporary prefix, as a player installs it; it finds
# its data in the prefix. The headless run reads the build tree's data.
# usage: playthrough_test.sh BUILD_DIR TESSEL_HEADLESS DATA_DIR
set -euo pipefail
build=$1 headless=$2 data=$3
here=$(dirname "$0")
source "$here/common.sh"
game=$(install_game "$build" "$work/prefix")
source "$here/../playthrough/headless_play.sh"

# ---- The headless run of the same steps, the same hand (while the desktop starts) ----
play_headless mouse "$work/headless" &
headless_pid=$!

# ---- The state file against the steps' conditions ----
# A condition as a jq test of the dump: MEMBER=A|B (equal to one), MEMBER!=A (equal to none).
jq_test() { # $1 a condition with its "@" already replaced
  local name=${1%%=*} values=${1#*=} test='' value
  local negated=0
  [[ $name == *'!' ]] && negated=1 name=${name%!}
  IFS='|' read -r -a value <<< "$values"
  for v in "${value[@]}"; do test+="${test:+ or }.$name == $v"; done
  ((negated)) && test="($test) | not"
  echo "($test)"
}
# True when the dump (the state file, or $2) meets every condition (saved=N: the slot's file exists).
meets() { # $1 conditions, $2 a dump
  local condition tests='' dump=${2:-$state}
  [[ -s "$dump" ]] || return 1
  for condition in $1; do
    if [[ $condition == saved=* ]]; then
      [[ -s "$work/saves/TSL_${condition#saved=}.Sav" ]] || return 1
    else
      tests+="${tests:+ and }$(jq_test "$condition")"
    fi
  done
  [[ -z "$tests" ]] || jq -e "$tests" "$dump" > /dev/null 2>&1
}
wait_meets() { # $1 conditions, $2 the step
  local limit=$((SECONDS + deadline))
  until meets "$1"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at $2: $(cat "$work/game.log")"
    ((SECONDS < limit)) || fail "step $2 never reached $1: $(cat "$state" 2>/dev/null)"
    sleep 0.1
  done
}
# MEMBER!=@ becomes MEMBER!=its value now, before the step's input.
fix_conditions() { # $1 conditions
  local condition out=()
  for condition in $1; do
    if [[ $condition == *'!=@' ]]; then
      out+=("${condition%@}$(jq -c ".${condition%!=@}" "$state")")
    else
      out+=("$condition")
    fi
  done
  echo "${out[*]}"
}

# ---- The hand's inputs through xdotool ----
xkey() { # a key name of the scripts as an X key
  case $1 in
    Enter) echo Return ;; Backspace) echo BackSpace ;; PageUp) echo Prior ;; Ctrl) echo Control_L ;;
    *) echo "$1" ;;
  esac
}
xbutton() { case $1 in left) echo 1 ;; right) echo 3 ;; middle) echo 2 ;; esac; }
send() { # one input line of hands.sh
  local verb=$1
  shift
  case $verb in
    move) xdotool mousemove --window "$wid" $(($1 * 2)) $(($2 * 2)) ;;
    click) xdotool mousemove --window "$wid" $(($2 * 2)) $(($3 * 2)) mousedown "$(xbutton "$1")" mouseup "$(xbutton "$1")" ;;
    key) xdotool key "$(xkey "$1")" ;;
    keydown) xdotool keydown "$(xkey "$1")" ;;
    keyup) xdotool keyup "$(xkey "$1")" ;;
    text) type_text "$*" ;;
    wheel) if [[ $1 == up ]]; then xdotool click 4; else xdotool click 5; fi ;;
    *) fail "no window input for \"$verb $*\"" ;;
  esac
}

# ---- Pages turned as the headless `pages` and `skim` turn them ----
# A reader's wait is answered with a left click on the scene (skim: on the window menu's SKIP,
# unless the skip is on), a looping animation with a right click on the scene, a selection by walking to its first item with Down and taking it with
# Enter (one item further when it stays). The next answer waits until the state moved on; an
# answer the game dropped (the first click after a load) is given again once the state has stood
# still for a while.
fingerprint() { jq -c '[.mode, .state, .file, .position, .message, .paused, .backlog, .skip]' "${1:-$state}" 2> /dev/null || true; }
turn_pages() { # $1 conditions, $2 the step, $3 pages or skim
  local limit=$((SECONDS + deadline * 4)) selection='' last_selection='' attempts=0 before mode st paused skip looping
  local answers=0 again=0
  # Each turn looks at one copy of the state file, which the game replaces as it goes.
  local snapshot=$work/snapshot.json
  while :; do
    cp "$state" "$snapshot"
    meets "$1" "$snapshot" && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at $2: $(cat "$work/game.log")"
    ((SECONDS < limit)) || fail "step $2 never reached $1: $(cat "$state" 2>/dev/null)"
    read -r mode st paused skip looping < <(jq -r '"\(.mode) \(.state) \(.paused) \(.skip) \(.looping_animation)"' \
      "$snapshot" 2> /dev/null || echo "0 0 true false false")
    before=$(fingerprint "$snapshot")
    if [[ ($mode == 4 || $mode == 13) && $paused == false && $st =~ ^(0|11|12|18)$ && ($3 == pages || $skip == false) ]]; then
      if [[ $3 == skim ]]; then send click left ${place[skip]}; else send click left ${place[scene]}; fi
    elif [[ ($mode == 4 || $mode == 13) && $paused == false && $looping == true ]]; then
      send click right ${place[scene]}
    elif [[ ($mode == 4 || $mode == 13) && $paused == false && $st == 10 ]]; then
      selection=$(jq -c '[.file, .position]' "$snapshot")
      if [[ $selection == "$last_selection" ]]; then attempts=$((attempts + 1)); else attempts=0; fi
      last_selection=$selection
      for ((i = 0; i <= attempts; i++)); do send key Down; done
      send key Enter
    else
      sleep 0.05
      continue
    fi
    answers=$((answers + 1))
    local polls=0
    while [[ "$(fingerprint)" == "$before" ]] && ! meets "$1"; do
      ((polls < 50)) || { again=$((again + 1)); break; }
      sleep 0.05
      polls=$((polls + 1))
    done
  done
  note "$answers answers, $again given again"
}

# ---- The window's picture against the headless one ----
wait_step_picture() { # $1 the headless picture, $2 the step, $3 the mode of the step
  local limit=$((SECONDS + deadline)) changed expected=$1
  if [[ $3 == 10 ]]; then
    cp "$1" "$work/expected.png"
    date_mask "$work/expected.png"
    expected=$work/expected.png
  fi
  while :; do
    shot window
    [[ $3 == 10 ]] && date_mask "$work/shown.png"
    changed=$(differ "$work/shown.png" "$expected")
    ((changed < same_page)) && return 0
    ((SECONDS < limit)) || { cp "$work/shown.png" "${TMPDIR:-/tmp}/playthrough-$2-window.png" 2>/dev/null || true
      fail "step $2: the window differs from the headless run ($changed pixels)"; }
    sleep 0.2
  done
}

start_desktop
bind_characters "$(playthrough_steps | awk -F'\t' '$2 ~ /^name / {sub(/^name /, "", $2); gsub(/ /, "", $2); print $2}')"
start_game
note "window shown"
wait "$headless_pid" || fail "the headless run failed"
note "headless run done"

index=0
while IFS=$'\t' read -r name action conditions; do
  step=$(printf '%02d' "$index")
  run_label="step $step ($name)"
  [[ $index == 0 ]] || conditions=$(fix_conditions "$conditions")
  if [[ $action == pages || $action == skim ]]; then
    turn_pages "$conditions" "$name" "$action"
  else
    while read -r line; do
      [[ -n "$line" ]] && send $line
    done < <(hand_events mouse $action)
  fi
  wait_meets "$conditions $settled" "$name"
  wait_step_picture "$work/headless/$step.png" "$name" "$(jq .mode "$work/headless/$step.json")"
  note "$name"
  index=$((index + 1))
done < <(playthrough_steps)
run_label=
note "window playthrough test passed"
