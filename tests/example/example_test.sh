#!/usr/bin/env bash
# The README's worked example, exactly as the README runs it: docs/example/build.sh makes the game of
# two pages with the tools, docs/example/play-headless.sh plays it headless from the title through
# the name dialog and both pages back to the title.
# usage: example_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private user, so that the run reads no installation settings of the machine's own.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/share
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cd "$source_dir"
docs/example/build.sh "$build"
for file in tessel.scb tessel.BMX tessel.arc tessel libsonel.so; do
  [[ -s "$build/example/$file" ]] || fail "build.sh made no $file"
done
docs/example/play-headless.sh "$build"
run=$build/example/run
member() { sed -n "s/.*\"$1\": \([^,]*\),.*/\1/p" "$2"; }
at_page() { # $1 the state dump, $2 the message id, $3 text the page shows
  [[ "$(member mode "$1")" == 4 && "$(member state "$1")" == 12 && "$(member message "$1")" == "$2" ]] ||
    fail "not at the page wait of message $2: $(cat "$1")"
  grep -qF "$3" "$1" || fail "the page does not show $3: $(cat "$1")"
}
at_page "$run/page1.json" 0 "これが一ページ目です"
at_page "$run/page2.json" 1 "二ページ目です"
grep -qF '"file": "NewGame"' "$run/page1.json" || fail "the story is not the example's NewGame"
[[ "$(member mode "$run/end.json")" == 2 ]] || fail "the story did not end at the title: $(cat "$run/end.json")"
echo "the example played from the title through both pages back to the title"
