#!/usr/bin/env bash
# Builds and runs the benchmarks, then counts under callgrind the instructions of one full
# redraw (and per screen cell), of one where half the bytes of the page are colour codes, and
# of one Down and one PgDn, each as the viewer loop runs it: the handler and the redraw it names.
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Redraw). JOBS=N limits the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFVIEW_BENCHMARKS=ON >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target selfview_bench
build/bench/selfview_bench "$@"

# Only the routine is counted: set-up, the benchmark library and the other benchmarks are not.
source tools/callgrind_count.sh
redraw=$(instructions_per_call BM_FullRedraw full_redraw)
dense=$(instructions_per_call BM_DenseMarkupRedraw dense_redraw)
down=$(instructions_per_call BM_Down down_key)
page_down=$(instructions_per_call BM_PgDn page_down_key)
awk -v redraw="$redraw" -v dense="$dense" -v down="$down" -v page_down="$page_down" 'BEGIN {
  printf "callgrind: full redraw %d instructions, %.1f per screen cell\n", redraw, redraw / (80 * 25)
  printf "callgrind: full redraw at half markup %d instructions, %.1f per screen cell\n", dense, dense / (80 * 25)
  printf "callgrind: Down %d instructions, PgDn %d instructions\n", down, page_down
}'
