#!/usr/bin/env bash
# Counts under callgrind the instructions that the searches which find nothing take per byte of
# the benchmark document's text: find next for a text that no line holds, and a bookmark jump
# to a name that no marker carries. Each of them reads every line to its CR.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFVIEW_BENCHMARKS=ON >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target selfview_bench

source tools/callgrind_count.sh
# The length of the benchmark document's text, as the benchmark reports it.
text_length=$(build/bench/selfview_bench --benchmark_filter='^BM_FailedBookmarkJump$' \
  --benchmark_min_time=0.01 --benchmark_format=json |
  sed -n 's/.*"text_bytes": *\([0-9.e+]*\).*/\1/p' | awk '{ printf "%.0f", $1 }')

count() {  # benchmark, routine
  awk -v name="$1" -v per_call="$(instructions_per_call "$1" "$2")" -v bytes="$text_length" 'BEGIN {
    printf "callgrind: %s: %.0f instructions, %.2f per byte of the %d-byte text\n",
           name, per_call, per_call / bytes, bytes
  }'
}

count 'BM_FailedSearch/common_first_letter' failed_search
count 'BM_FailedSearch/absent_first_letter' failed_search
count 'BM_FailedSearch/blank_first' failed_search
count 'BM_FailedBookmarkJump' failed_bookmark_jump
