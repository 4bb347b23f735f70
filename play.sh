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
echo "The game window arrives with the application shell; until then, tessel-arc list $data/tessel.arc shows the data."
