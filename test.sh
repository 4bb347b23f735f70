#!/usr/bin/env bash
# Builds and runs every test: the formatting check, the unit tests (warnings as errors) with the
# headless game and the real window under Xvfb, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target briefly on its corpus.
# FUZZ_SECONDS sets the time per fuzz target (default 15).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
jobs=$(nproc)
summary=()

run_ctest() {  # $1 build dir, $2 label
  local log
  log=$(mktemp)
  if ctest --test-dir "$1" --output-on-failure -j"$jobs" 2>&1 | tee "$log"; then :; else
    summary+=("$2: FAILED"); rm -f "$log"; return 1
  fi
  summary+=("$2: $(grep -E 'tests passed' "$log" | tail -n 1)")
  passed_total=$((passed_total + $(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n1 | awk '{print $6}')))
  rm -f "$log"
}
passed_total=0
style_failed=0

echo "== style (clang-format)"
if scripts/check-style.sh; then summary+=("style: clean"); else summary+=("style: FAILED"); style_failed=1; fi

echo "== build (gcc, warnings as errors)"
cmake -S . -B build -G Ninja -DTESSEL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
run_ctest build "unit tests"

echo "== build (clang, address and undefined-behaviour sanitizers, fuzz targets)"
cmake -S . -B build-san -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTESSEL_WERROR=ON -DTESSEL_SANITIZE=ON -DTESSEL_FUZZ=ON -DTESSEL_BENCH=OFF >/dev/null
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-san "sanitizer tests"

echo "== fuzz"
fuzz_failed=0
fuzz_count=0
for target in build-san/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  echo "-- $name"
  if "$target" -max_total_time="${FUZZ_SECONDS:-15}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/" "$work" "fuzz/corpus/$name" > "$work/log" 2>&1; then
    grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec' "$work/log" | tr '\n' ' '; echo
    fuzz_count=$((fuzz_count + 1))
  else
    tail -n 40 "$work/log"; fuzz_failed=$((fuzz_failed + 1))
  fi
  rm -rf "$work"
done
summary+=("fuzz: $fuzz_count targets clean, $fuzz_failed with findings")

printf '%s\n' "${summary[@]}"
[[ $fuzz_failed -eq 0 && $style_failed -eq 0 ]] || { echo "$passed_total passed, $fuzz_failed fuzz targets with findings, style $style_failed"; exit 1; }
echo "$passed_total passed, 0 failed"
