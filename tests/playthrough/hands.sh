# The hands that play the playthrough (sourced): each action of playthrough.steps as the input
# events of one hand, printed one a line in the words of tessel-headless scripts without the frame
# ("key Down", "click left 680 336", "button A", "text はる", ...). The window test turns the same
# lines into xdotool calls, so that the window and the headless run get the same inputs.
#
# Hands: mouse (the mouse where a reader points, the keyboard for choices, names and settings, as a
# reader at a desk plays), keys (the keyboard alone) and pad (a game controller; the name is typed
# on the system's on-screen keyboard, which sends keys and text as a keyboard does).

# Places in the 800 x 600 picture (the sample's picture sets).
declare -A place=(
  [START]="680 336" [LOAD]="680 376" [CONFIG]="680 456" [OMAKE]="680 496" # タイトル.mbf main page
  [SCENES]="480 416"                                                     # タイトル.mbf extras page: list
  [accept_name]="395 416"                                                 # the name dialog's 決定
  [system]="451 415"                                                      # WinMenu.mbf: SYSTEM
  [SAVE]="400 180" [LOADITEM]="400 230" [CONFIGITEM]="400 280" [TITLE]="400 330" # SysMenu.mbf
  [yes]="315 340"                                                         # the dialogs' YES
  [action]="621 25"                                                       # セーブ・ロード.mbf: action
  [scene]="400 200"                                                       # the story's picture, no menu
  [skip]="527 415"                                                        # WinMenu.mbf: SKIP
  [extras_title]="110 550"                                                # the extras' back to the title
)
# Items in the order the arrows reach them from no focus (the title's quick load stays disabled:
# the playthrough makes no quick save).
declare -A downs=([START]=1 [LOAD]=2 [CONFIG]=3 [OMAKE]=4 [SCENES]=3 [SAVE]=1 [LOADITEM]=2 [CONFIGITEM]=3 [TITLE]=4)
# The save panel's rows: 694 x 138 from (6, 48).
row_place() { echo "353 $((48 + 138 * ($1 - 1) + 69))"; }
# The scene list's rows (art/extras.cpp): 60 apart from y 142.
replay_place() { echo "510 $((142 + 60 * ($1 - 1)))"; }

# What every step waits for after its own conditions, before its picture is taken: the point
# overlay's emblems have stopped turning (a count changed a moment ago), so the picture holds still.
settled="emblems_turning=false"

# A press of the hand's key for a keyboard key and a controller button.
press() { # $1 hand, $2 key name, $3 controller button
  if [[ "$1" == pad ]]; then echo "button $3"; else echo "key $2"; fi
}
presses() { # $1 hand, $2 count, $3 key name, $4 controller button
  local i
  for ((i = 0; i < $2; i++)); do press "$1" "$3" "$4"; done
}
click_at() { echo "move $*"; echo "click left $*"; }
right_click_at() { echo "move $*"; echo "click right $*"; }

# The inputs of one action: $1 the hand, $2 the action, then its arguments.
hand_events() {
  local hand=$1 action=$2
  shift 2
  case $action in
    none | pages | skim) ;;
    title | sysitem | extras_page)
      local item=$1
      [[ $action == sysitem && $item == LOAD ]] && item=LOADITEM
      [[ $action == sysitem && $item == CONFIG ]] && item=CONFIGITEM
      if [[ $hand == mouse ]]; then click_at ${place[$item]}; else
        presses "$hand" "${downs[$item]}" Down DpadDown
        press "$hand" Enter A
      fi ;;
    name) # both edits emptied and typed, the surname's first
      local edit
      for edit in "$1" "$2"; do
        [[ $edit == "$2" ]] && echo "key Tab"
        echo "key End"
        presses keys 4 Backspace -
        echo "text $edit"
      done ;;
    accept_name | system | yes)
      if [[ $hand == mouse ]]; then click_at ${place[$action]}; else
        case $action in
          accept_name) press "$hand" Enter A ;;
          system) press "$hand" Escape B ;;
          yes) press "$hand" Down DpadDown; press "$hand" Enter A ;;
        esac
      fi ;;
    choose) # the Nth item of the selection
      presses "$hand" "$1" Down DpadDown
      press "$hand" Enter A ;;
    save | load) # slot N: its row (the panel's first page), then the action
      if [[ $hand == mouse ]]; then click_at $(row_place "$1"); click_at ${place[action]}; else
        # Saving starts from no row; loading from the newest save's row, which is the one.
        [[ $action == save ]] && presses "$hand" "$1" Down DpadDown
        press "$hand" Enter A
      fi ;;
    leave)
      if [[ $hand == mouse ]]; then right_click_at ${place[scene]}; else press "$hand" Escape B; fi ;;
    skip) # Ctrl (the right shoulder) held until the skip stops by itself
      if [[ $hand == pad ]]; then echo "buttondown RightShoulder"; else echo "keydown Ctrl"; fi ;;
    skip_end)
      if [[ $hand == pad ]]; then echo "buttonup RightShoulder"; else echo "keyup Ctrl"; fi ;;
    backlog | backlog_up)
      if [[ $hand == mouse ]]; then echo "wheel up"; elif [[ $action == backlog ]]; then
        press "$hand" PageUp LeftShoulder
      else
        press "$hand" Up DpadUp
      fi ;;
    backlog_close) # (the mouse hand's right click would be swallowed: the story drops the first
      # click after a game is loaded, however much later it comes)
      press "$hand" Escape B ;;
    music_louder) # the configuration screen's music volume, two steps up
      presses "$hand" 6 Down DpadDown
      presses "$hand" 2 Right DpadRight ;;
    replay) # the Nth scene of the list
      if [[ $hand == mouse ]]; then click_at $(replay_place "$1"); else
        # The first item of the extras' column, the first row right of it, then down the rows.
        press "$hand" Down DpadDown
        press "$hand" Right DpadRight
        presses "$hand" $(($1 - 1)) Down DpadDown
        press "$hand" Enter A
      fi ;;
    leave_extras)
      if [[ $hand == mouse ]]; then click_at ${place[extras_title]}; else press "$hand" Escape B; fi ;;
    *) echo "unknown action $action" >&2; return 1 ;;
  esac
}

# The steps of playthrough.steps, one a line as NAME<TAB>ACTION WORDS<TAB>CONDITIONS.
playthrough_steps() {
  sed -e '/^[[:space:]]*#/d' -e '/^[[:space:]]*$/d' "$(dirname "${BASH_SOURCE[0]}")/playthrough.steps" |
    awk -F';' '{for (i = 1; i <= 3; i++) gsub(/^[ \t]+|[ \t]+$/, "", $i); print $1 "\t" $2 "\t" $3}'
}
