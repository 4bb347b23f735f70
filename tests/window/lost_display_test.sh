#!/usr/bin/env bash
# The system file reaches the disk when the game is hung up on (SIGHUP, as when the session that
# started it ends) and when it loses its display (the X server goes away under it): the first closes
# as SIGTERM does, the second writes the file and ends the process with status 4. The game runs on
# Xvfb from a save folder without a system file; the test waits for the game's state file to show
# the story running, never for a fixed time.
# usage: lost_display_test.sh TESSEL
set -euo pipefail
game=$1
work=$(mktemp -d)
xvfb_pid= game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill -9 "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
deadline=90
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/share
mkdir -p "$HOME" "$XDG_CONFIG_HOME/brindle" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb() {
  rm -f "$work/display"
  exec 3<> "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
  [[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
}

# Starts the story with an empty save folder and waits until the story runs.
start_game() {
  rm -rf "$work/saves" "$work/state.json"
  mkdir -p "$work/saves"
  printf '[tessel.exe]\nSAVE_FOLDER=%s\n' "$work/saves" > "$XDG_CONFIG_HOME/brindle/Install.ini"
  TESSEL_STATE_FILE=$work/state.json "$game" --scenario NewGame > "$work/game.log" 2>&1 &
  game_pid=$!
  local limit=$((SECONDS + deadline))
  until grep -q '"running": true' "$work/state.json" 2>/dev/null; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start: $(cat "$work/game.log")"
    (( SECONDS < limit )) || fail "the story did not start: $(cat "$work/state.json" 2>/dev/null)"
    sleep 0.1
  done
  [[ ! -e "$work/saves/TSL_X.SAV" ]] || fail "a system file exists before the close"
}

# Waits for the game to end; its exit status must be $1 and the system file must be whole.
expect_end() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  (( status == $1 )) || fail "$2: the game ended with $status, not $1: $(cat "$work/game.log")"
  [[ "$(stat -c %s "$work/saves/TSL_X.SAV" 2>/dev/null)" == 20992 ]] || fail "$2: no system file written"
  [[ "$(head -c 4 "$work/saves/TSL_X.SAV")" == TSL0 ]] || fail "$2: the system file has no magic"
  echo "[${SECONDS}s] $2: the system file was written"
}

start_xvfb
start_game
kill -HUP "$game_pid"
expect_end 0 "SIGHUP"

start_game
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
expect_end 4 "lost display"
echo "lost display test passed"
