#!/usr/bin/env bash
# Plays the README's worked example (built by build.sh) headless from the title to its end: はじめから,
# 決定 in the name dialog, a click on each of the two pages; writes a picture and the state of each
# page and of the title it ends at into BUILD_DIR/example/run.
# usage: docs/example/play-headless.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=$(realpath "${1:-build}")
run=$build/example/run
rm -rf "$run"
mkdir -p "$run"
# One event a line: the frame (33 ms each, on a fake clock), then what happens (tessel-headless
# --help); a menu item is pointed at before it is clicked, as a hand does.
cat > "$run/script.txt" <<SCRIPT
20 move 680 336
21 click left 680 336
60 move 395 416
61 click left 395 416
200 shot $run/page1.png
200 state $run/page1.json
200 move 400 300
201 click left 400 300
300 shot $run/page2.png
300 state $run/page2.json
301 click left 400 300
400 shot $run/end.png
400 state $run/end.json
SCRIPT
"$build/tools/tessel-headless" --data "$build/example" "$run/script.txt"
echo "Played: the pages and the end are in $run (page1.png, page2.png, end.png)"
