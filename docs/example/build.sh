#!/usr/bin/env bash
# Builds the README's worked example, a game of two pages, with the authoring tools: the story
# (NewGame.tss) compiled into tessel.scb, one new picture added to the sample's picture archive,
# and the sample's other data and the game program put beside them (the game runs from its folder).
# usage: docs/example/build.sh [BUILD_DIR]   (default build; builds what it needs there first)
#        the game lands in BUILD_DIR/example
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build}")
cmake --build "$build" --target tessel_game tessel-headless >/dev/null
tools=$build/tools data=$build/game/data out=$build/example
rm -rf "$out"
mkdir -p "$out/stage"

# 1. The story: tessel-scc compiles the scenario files into the scenario archive.
"$tools/tessel-scc" compile --strict "$out/tessel.scb" "$here/NewGame.tss"

# 2. The picture "BG\garden": a PNG (here a gradient from ImageMagick) encoded by tessel-pic as a
#    compressed picture, packed by tessel-arc together with the sample's pictures (title, faces...).
"$tools/tessel-arc" extract "$data/tessel.BMX" "$out/stage"
convert -size 800x600 gradient:'#fbe3b8-#7aa0d8' "$out/garden.png"
"$tools/tessel-pic" encode "$out/garden.png" "$out/stage/BG/garden" --bc
"$tools/tessel-arc" create "$out/tessel.BMX" "$out/stage"
rm -rf "$out/stage" "$out/garden.png"

# 3. The sample's menus, windows, music and voices, and the program with its libraries beside them.
for file in tessel.arc tessel2.arc tessel.wsm tessel.vpk tessel libsonel.so libtessel_movie.so; do
  ln -f "$data/$file" "$out/$file" 2>/dev/null || cp "$data/$file" "$out/$file"
done
echo "Built $out. Play it: $out/tessel   (はじめから, 決定, then two pages)"
