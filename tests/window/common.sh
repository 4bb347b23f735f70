# Shared by the tests that drive the game in a real X window (sourced, not run): a private work
# folder and user, a desktop under Xvfb with a window manager, the game started in its window, waits
# for the states the game writes to its state file, and the window's picture.
#
# Every wait has a deadline far beyond what a loaded machine needs and waits for a state, never for a
# fixed time. The caller sets `game` (the program) before starting it.

work=$(mktemp -d)
xvfb_pid= game_pid= wm_pid=
cleanup() {
  # The game writes its system file as it ends on SIGTERM: the work folder goes once it has ended.
  if [[ -n "$game_pid" ]]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# `run_label`, when set, names the run that failed.
fail() { echo "FAIL: ${run_label:+$run_label: }$*" >&2; exit 1; }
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
# Two pictures of the same screen differ only in the blinking page cursor or caret (a few hundred
# pixels); two pages differ in their text (over 8000).
same_page=2000
# A member of a state dump ("state", "position", ...).
member() { sed -n "s/.*\"$1\": \([^,]*\),.*/\1/p" "$2"; }

# ---- The desktop ----
start_desktop() {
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
  local limit=$((SECONDS + deadline))
  until [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || true)" == *"window id"* ]]; do
    kill -0 "$wm_pid" 2>/dev/null || fail "the window manager ended: $(cat "$work/wm.log")"
    ((SECONDS < limit)) || fail "the window manager did not start: $(cat "$work/wm.log")"
    sleep 0.1
  done
  note "desktop ready"
}

# ---- The installed game ----
# Installs the build folder $1 into the prefix $2 with cmake --install and prints the path of the
# installed game program.
install_game() {
  cmake --install "$1" --prefix "$2" > "$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
  [[ -x "$2/bin/tessel" ]] || fail "no program installed in $2/bin"
  echo "$2/bin/tessel"
}

# ---- The game in its window ----
state=$work/state.json
# Starts the game with the arguments given, in a fresh save folder that holds the system file above,
# and waits until its window is shown at 1600 x 1200 (scale 2) with the focus; `wid` is the window.
# The environment of the call (TESSEL_PRESENT, ...) reaches the game.
start_game() {
  rm -rf "$work/saves" "$state"
  mkdir -p "$work/saves"
  cp "$work/TSL_X.SAV" "$work/saves/"
  printf '[tessel.exe]\nSAVE_FOLDER=%s\n' "$work/saves" > "$XDG_CONFIG_HOME/brindle/Install.ini"
  launch_game "$game" "$@"
}
# Starts the command given (the game and its arguments) with the state file, and waits until its
# window is shown at 1600 x 1200 (scale 2) with the focus; `wid` is the window.
launch_game() {
  rm -f "$state"
  TESSEL_STATE_FILE=$state "$@" > "$work/game.log" 2>&1 &
  game_pid=$!
  wid=
  local limit=$((SECONDS + deadline))
  while [[ -z "$wid" ]]; do
    wid=$(xdotool search --onlyvisible --name 'Tessel' 2>/dev/null | head -n1 || true)
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start: $(cat "$work/game.log")"
    ((SECONDS < limit)) || fail "no window appeared"
    sleep 0.1
  done
  # Bring the pointer in from outside so that the window sees it enter.
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  xdotool mousemove 0 0
  wait_size 1600x1200
}
# Waits until the game has ended by itself and checks that it ended with status 0.
wait_game_end() {
  local limit=$((SECONDS + deadline)) status=0
  while kill -0 "$game_pid" 2>/dev/null; do
    ((SECONDS < limit)) || fail "the game did not end"
    sleep 0.1
  done
  wait "$game_pid" || status=$?
  game_pid=
  ((status == 0)) || fail "the game ended with $status: $(cat "$work/game.log")"
}

# Waits until the game's state dump holds every `"member": value` given.
wait_state() {
  local limit=$((SECONDS + deadline)) want
  while :; do
    if [[ -s "$state" ]]; then
      local all=1
      for want in "$@"; do grep -qF "$want," "$state" || all=0; done
      ((all)) && return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.log")"
    ((SECONDS < limit)) || fail "the game never reached $*: $(cat "$state" 2>/dev/null)"
    sleep 0.1
  done
}

# A left click at a place of the 800 x 600 picture (the window shows it at scale 2): the pointer
# moves there first, as a hand does, so that a menu sees it over the item.
click() {
  xdotool mousemove --window "$wid" $(($1 * 2)) $(($2 * 2))
  xdotool mousedown 1
  xdotool mouseup 1
}

# From the story back to the title with the mouse: the window menu's SYSTEM tab, the system menu's
# back-to-title item, YES (the sample's picture sets place them there).
back_to_title() {
  click 451 415 # WinMenu.mbf: SYSTEM, 70 x 30 at 416, 400
  wait_state '"mode": 4' '"paused": true'
  click 400 330 # SysMenu.mbf: back to the title, 240 x 40 at 280, 310
  wait_state '"mode": 12'
  click 315 340 # タイトルダイアログ.mbf: YES, 130 x 40 at 250, 320
  wait_state '"mode": 2'
}

size() { xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
wait_size() {
  local limit=$((SECONDS + deadline))
  until [[ "$(size)" == "$1" ]]; do
    ((SECONDS < limit)) || fail "the window is $(size), expected $1"
    sleep 0.1
  done
}
# The window's picture at scale 1 (nearest neighbour halves the whole factor exactly); in full
# screen, the middle of the screen where the letterboxed picture is.
shot() {
  if [[ "$1" == window ]]; then
    import -window "$wid" -filter point -resize 50% "$work/shown.png"
  else
    import -window root "$work/raw.png"
    convert "$work/raw.png" -crop 1600x1200+160+120 +repage -filter point -resize 50% "$work/shown.png"
  fi
}
# Waits until the window (or the full screen) shows the screen of a headless picture.
wait_picture() { # $1 window|screen, $2 the headless picture, $3 what it is
  local limit=$((SECONDS + deadline)) changed
  while :; do
    shot "$1"
    changed=$(differ "$work/shown.png" "$2")
    ((changed < same_page)) && return 0
    ((SECONDS < limit)) || fail "$3 differs from the headless run ($changed pixels)"
    sleep 0.2
  done
}

# ---- Kana from the keyboard (after start_desktop) ----
# xdotool types a character that no key has by binding it to a spare key for that one press and
# unbinding it at once; a program that reads the keyboard map after the unbinding sees the wrong key
# and the character is lost (often so on a loaded machine). So every character is bound for good
# before the game starts, in a keyboard map compiled into the server, and xdotool types each with
# its own key.
bind_characters() { # $1 the characters
  xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2> "$work/xkbcomp.log" || fail "no keyboard map: $(cat "$work/xkbcomp.log")"
  # Keys the server knows that have no symbols: spare keys.
  local spare
  mapfile -t spare < <(awk '
    /^xkb_keycodes/ {section = "codes"} /^xkb_types/ {section = ""} /^xkb_symbols/ {section = "symbols"}
    section == "codes" && /^[ \t]*<[^>]+>[ \t]*=[ \t]*[0-9]+;/ {code[$1] = $3 + 0}
    section == "codes" && /^[ \t]*alias/ {alias[$2] = $4; sub(";", "", alias[$2])}
    section == "symbols" && /^[ \t]*key[ \t]+</ {name = $2; if (name in alias) name = alias[name]; used[code[name]] = 1}
    END {for (name in code) if (!(code[name] in used)) print name}' "$work/keymap.xkb" | sort)
  local bindings='' index=0 point
  for point in $(printf %s "$1" | iconv -f UTF-8 -t UTF-32LE | od -An -v -tx4 --endian=little); do
    ((index < ${#spare[@]})) || fail "no spare key left for the character U+$point"
    bindings+=$(printf '    key %s { [ U%04X ] };\\n' "${spare[index]}" $((16#$point)))
    index=$((index + 1))
  done
  awk -v bindings="$bindings" '{print} /^xkb_symbols/ {printf "%s", bindings}' "$work/keymap.xkb" > "$work/keymap-bound.xkb"
  xkbcomp -w 0 "$work/keymap-bound.xkb" "$DISPLAY" 2> "$work/xkbcomp.log" ||
    fail "the keyboard map was refused: $(cat "$work/xkbcomp.log")"
}
# Typed into the window with the focus, as the keyboard does (not sent to the window).
type_text() { LC_ALL=C.UTF-8 xdotool type "$1"; }
