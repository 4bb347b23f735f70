#!/usr/bin/env bash
# Style check: clang-format over every C++ source (no file is changed); with --naming, also the
# clang-tidy naming check of .clang-tidy over src/ and tools/ (needs a configured build folder).
#
#   scripts/check-style.sh                     formatting only (a few seconds)
#   scripts/check-style.sh --naming [build]    formatting and naming (minutes; build defaults to ./build)
set -euo pipefail
cd "$(dirname "$0")/.."

naming=false
build=build
if [[ "${1:-}" == "--naming" ]]; then
  naming=true
  build="${2:-build}"
fi

mapfile -t sources < <(git ls-files -- 'src/*' 'tools/*' 'tests/*' 'bench/*' 'fuzz/*' 'game/*' |
                        grep -E '\.(cpp|cc|h)$')
status=0
clang-format --dry-run --Werror "${sources[@]}" || status=1

if $naming; then
  if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "check-style: no $build/compile_commands.json; configure the build first" >&2
    exit 2
  fi
  mapfile -t units < <(git ls-files -- 'src/*.cpp' 'tools/*.cpp')
  # Only the naming check's findings count; run-clang-tidy prints them as warnings.
  if run-clang-tidy -p "$build" -quiet "${units[@]}" 2>/dev/null | grep -E 'warning: invalid case style'; then
    status=1
  fi
fi
exit $status
