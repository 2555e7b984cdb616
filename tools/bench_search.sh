#!/usr/bin/env bash
# Counts under callgrind the instructions that the searches which find nothing take per byte of
# the benchmark document's text: find next for a text that no line holds, and a bookmark jump
# to a name that no marker carries. Each of them reads every line to its CR.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFVIEW_BENCHMARKS=ON >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target selfview_bench

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The length of the benchmark document's text, as the benchmark reports it.
text_length=$(build/bench/selfview_bench --benchmark_filter='^BM_FailedBookmarkJump$' \
  --benchmark_min_time=0.01 --benchmark_format=json |
  sed -n 's/.*"text_bytes": *\([0-9.e+]*\).*/\1/p' | awk '{ printf "%.0f", $1 }')

count() {  # benchmark, routine
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="*$2*" \
    build/bench/selfview_bench --benchmark_filter="^$1\$" --benchmark_min_time=0.05 \
    >/dev/null 2>&1
  local total calls
  total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  calls=$(callgrind_annotate --inclusive=yes --tree=caller "$out" |
    sed -n "s/.*$2(.*(\([0-9,]*\)x).*/\1/p" | head -n 1 | tr -d ,)
  awk -v name="$1" -v total="$total" -v calls="$calls" -v bytes="$text_length" 'BEGIN {
    printf "callgrind: %s: %d runs, %.0f instructions each, %.2f per byte of the %d-byte text\n",
           name, calls, total / calls, total / calls / bytes, bytes
  }'
}

count 'BM_FailedSearch/common_first_letter' failed_search
count 'BM_FailedSearch/absent_first_letter' failed_search
count 'BM_FailedSearch/blank_first' failed_search
count 'BM_FailedBookmarkJump' failed_bookmark_jump
