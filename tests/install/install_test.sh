#!/usr/bin/env bash
# The installed game: `cmake --install` of the build into a temporary prefix lays out the program, its
# libraries, the data, the menu entry, the icon and the metainfo; the menu entry and the metainfo
# validate; the game started by the menu entry's Exec line under Xvfb, as a user with private XDG
# folders and no installation settings, finds its data in the prefix and shows the title; closed from
# the title, it has kept its system file in the user's data folder and written nothing into the prefix.
#
# Every wait is for a state the game writes to its state file, never for a fixed time.
# usage: install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 id=$2
source "$(dirname "$0")/../window/common.sh"

# A prefix with a space, which the menu entry's Exec line has to quote.
prefix="$work/game prefix"
installed=$(install_game "$build" "$prefix")
[[ "$installed" == "$prefix/bin/tessel" ]] || fail "the game was installed as $installed"
note "installed"

# ---- The layout ----
for file in bin/tessel bin/tessel-scc bin/tessel-headless lib/tessel/libsonel.so lib/tessel/libtessel_movie.so \
  share/tessel/tessel.scb share/tessel/tessel.arc share/tessel/tessel2.arc share/tessel/tessel.BMX \
  share/tessel/tessel.vpk share/tessel/tessel.wsm share/tessel/tessel_op.mpg \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/256x256/apps/$id.png"; do
  [[ -s "$prefix/$file" ]] || fail "$file is not installed"
done
# Nothing of the build tree is needed: the program's run path is the prefix's own library folder.
readelf -d "$prefix/bin/tessel" | grep -qF '[$ORIGIN/../lib/tessel]' || fail "the run path is $(readelf -d "$prefix/bin/tessel" | grep -i path)"

# ---- The menu entry and the metainfo ----
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not validate"
grep -qx "Icon=$id" "$desktop" || fail "the menu entry names another icon"
grep -q "Name\[ja\]=" "$desktop" && grep -q "Comment\[ja\]=" "$desktop" || fail "the menu entry has no Japanese name or comment"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo launches another entry"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
# Split as a launcher does: double-quoted arguments with backslash escapes.
mapfile -t command < <(xargs printf '%s\n' <<< "$exec_line")
[[ "${command[0]}" == "$prefix/bin/tessel" ]] || fail "the menu entry starts ${command[0]}"

# ---- The installed game, started as the menu starts it ----
# What the prefix holds before the game runs: every path with its size and time.
listing() { find "$prefix" -printf '%p %s %T@\n' | sort; }
listing > "$work/before.txt"
rm -f "$XDG_CONFIG_HOME/brindle/Install.ini"
start_desktop
cd "$HOME" # where a desktop starts what its menu starts
launch_game "${command[@]}"
wait_state '"mode": 2'
note "the title is shown"
# The desktop finds the menu entry of the window by its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
xprop -id "$wid" WM_CLASS | grep -qF "\"$wm_class\"" || fail "the window's class is not $wm_class: $(xprop -id "$wid" WM_CLASS)"
# EXIT, yes: the program ends and writes its system file.
click 680 536 # タイトル.mbf: EXIT
wait_state '"mode": 12'
click 315 340 # 終了ダイアログ.mbf: YES
wait_game_end
note "the game ended"

listing > "$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the game wrote into the prefix"
[[ -s "$XDG_DATA_HOME/tessel/Saves/TSL_X.SAV" ]] || fail "no system file in the user's data folder: $(find "$work" -name TSL_X.SAV)"
note "the system file is in $XDG_DATA_HOME/tessel/Saves"
