#!/usr/bin/env bash
# Builds what the sample game needs (the program, its libraries, the data and the tools that make
# it; not the tests or benchmarks), then starts the game in its window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$(nproc)" --target tessel_game
data=build/game/data
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${SDL_VIDEODRIVER:-}" ]]; then
  cmake --build build -j"$(nproc)" --target tessel-headless >/dev/null
  echo "No display to open the game's window on. Without one, the game runs headless from a script:"
  echo "  printf '30 click left 400 300\\n90 shot /tmp/tessel.png\\n' > /tmp/script.txt"
  echo "  build/tools/tessel-headless --data $data /tmp/script.txt   (see --help)"
  exit 1
fi
exec "$data/tessel" "$@"
