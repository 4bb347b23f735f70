#!/usr/bin/env bash
# Every engine include points down: a file of a library's folders includes only headers of that
# library or of the libraries it links, directly or through them. The libraries, their folders and
# their links come from the build (layers.txt, written when the build is configured), so the layers
# are stated once, in CMake.
#
# usage: includes_point_down.sh LAYERS_TXT SRC_DIR
set -euo pipefail
layers=$1
src=$2

declare -A folder_lib links
while read -r lib folders deps; do
  IFS=, read -ra fs <<<"$folders"
  for f in "${fs[@]}"; do folder_lib[$f]=$lib; done
  links[$lib]=${deps//,/ }
done <"$layers"

# The libraries a library reaches through its links, itself included.
reach() {
  local -A seen=()
  local todo=("$1") lib
  while ((${#todo[@]})); do
    lib=${todo[-1]}
    unset 'todo[-1]'
    [[ -n ${seen[$lib]:-} ]] && continue
    seen[$lib]=1
    for dep in ${links[$lib]:-}; do todo+=("$dep"); done
  done
  echo "${!seen[@]}"
}

# The library owning a header: the one whose folder is the longest prefix of the header's folder
# (headers of a folder without sources of its own, such as sound/library, belong to its parent's).
owner() {
  local dir=$1
  while [[ -n $dir ]]; do
    if [[ -n ${folder_lib[$dir]:-} ]]; then
      echo "${folder_lib[$dir]}"
      return
    fi
    [[ $dir == */* ]] && dir=${dir%/*} || dir=
  done
}

faults=0
for folder in "${!folder_lib[@]}"; do
  lib=${folder_lib[$folder]}
  reachable=" $(reach "$lib") "
  for file in "$src/$folder"/*.h "$src/$folder"/*.cpp; do
    [[ -e $file ]] || continue
    while IFS= read -r header; do
      target=$(owner "$(dirname "$header")")
      [[ -z $target || $reachable == *" $target "* ]] && continue
      echo "${file#"$src"/} ($lib) includes $header of $target, which $lib does not link"
      faults=$((faults + 1))
    done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
  done
done
if ((faults)); then
  echo "$faults includes point up or across the layers" >&2
  exit 1
fi
echo "every include points down (${#folder_lib[@]} folders)"
