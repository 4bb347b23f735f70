#!/usr/bin/env bash
# Builds the runtime, the tools and the sample game's data, then starts the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)"
data=build/game/data
if [[ -x build/src/shell/tessel ]]; then
  exec build/src/shell/tessel "$data"
fi
echo "Built the tools in build/tools and the sample game's data in $data:"
ls -l "$data"
echo "The game window arrives with the application shell. Until then, look at the data with:"
echo "  build/tools/tessel-arc list $data/tessel.arc      (resources: picture sets, window frames)"
echo "  build/tools/tessel-arc list $data/tessel.BMX      (pictures: backgrounds, title)"
echo "  build/tools/tessel-arc extract $data/tessel.arc /tmp/tessel-arc"
echo "  build/tools/tessel-mbf extract /tmp/tessel-arc/DATA/タイトル.mbf /tmp/title   (parts as PNG)"
echo "The drawn pictures themselves are in build/game/art."
