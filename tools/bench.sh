#!/usr/bin/env bash
# Builds and runs the benchmarks, then counts the instructions of one full redraw under
# callgrind. Extra arguments go to the benchmark program (e.g. --benchmark_filter=Redraw).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFVIEW_BENCHMARKS=ON >/dev/null
cmake --build build -j "$(nproc)" --target selfview_bench
build/bench/selfview_bench "$@"

# Only full_redraw is counted: set-up, the benchmark library and the other benchmarks are not.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*full_redraw*' \
  build/bench/selfview_bench --benchmark_filter='^BM_FullRedraw$' --benchmark_min_time=0.1 \
  >/dev/null 2>&1
total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
calls=$(callgrind_annotate --inclusive=yes --tree=caller "$out" |
  sed -n 's/.*BM_FullRedraw(benchmark::State&) (\([0-9]*\)x).*/\1/p' | head -n 1)
awk -v total="$total" -v calls="$calls" 'BEGIN {
  per_redraw = total / calls
  printf "callgrind: %d full redraws, %.0f instructions each, %.1f per screen cell\n",
         calls, per_redraw, per_redraw / (80 * 25)
}'
