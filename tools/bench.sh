#!/usr/bin/env bash
# Builds and runs the benchmarks, then counts under callgrind the instructions of one full
# redraw (and per screen cell), one Down and one PgDn, each as the viewer loop runs it: the
# handler and the redraw it names. Extra arguments go to the benchmark program (e.g.
# --benchmark_filter=Redraw). JOBS=N limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFVIEW_BENCHMARKS=ON >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target selfview_bench
build/bench/selfview_bench "$@"

# Only the routine is counted: set-up, the benchmark library and the other benchmarks are not.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
count() {  # benchmark, routine; prints the instructions of one call
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="*$2*" \
    build/bench/selfview_bench --benchmark_filter="^$1\$" --benchmark_min_time=0.1 \
    >/dev/null 2>&1
  local total calls
  total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  # The calls: the count on the arc from the benchmark to the routine.
  calls=$(callgrind_annotate --inclusive=yes --tree=caller "$out" |
    sed -n "s/.*$1(benchmark::State&) (\([0-9,]*\)x).*/\1/p" | head -n 1 | tr -d ,)
  awk -v total="$total" -v calls="$calls" 'BEGIN { printf "%.0f", total / calls }'
}

redraw=$(count BM_FullRedraw full_redraw)
down=$(count BM_Down down_key)
page_down=$(count BM_PgDn page_down_key)
awk -v redraw="$redraw" -v down="$down" -v page_down="$page_down" 'BEGIN {
  printf "callgrind: full redraw %d instructions, %.1f per screen cell\n", redraw, redraw / (80 * 25)
  printf "callgrind: Down %d instructions, PgDn %d instructions\n", down, page_down
}'
