# Sourced by the benchmark scripts: counts a routine's instructions under callgrind.

# instructions_per_call BENCHMARK ROUTINE: runs the benchmark BENCHMARK of build/bench/selfview_bench
# under callgrind, collecting only inside ROUTINE (a function kept out of line), and prints the
# instructions of one call: the total divided by the calls made to it.
instructions_per_call() {
  local out total calls
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="*$2*" \
    build/bench/selfview_bench --benchmark_filter="^$1\$" --benchmark_min_time=0.05 \
    >/dev/null 2>&1
  total=$(callgrind_annotate "$out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }')
  # The calls: the counts on the arcs into the routine's own entry of the caller tree, the "<"
  # lines just above its "*" line, which callgrind prints with thousands separators.
  calls=$(callgrind_annotate --inclusive=yes --tree=caller "$out" | awk -v routine="$2(" '
    /^ *$/ { calls = 0; next }
    / < / {
      if (match($0, /\(([0-9,]+)x\)/)) {
        n = substr($0, RSTART + 1, RLENGTH - 3)
        gsub(",", "", n)
        calls += n
      }
      next
    }
    / \* / {
      if (index($0, ":" routine)) { print calls; exit }
      calls = 0
    }')
  rm -f "$out"
  awk -v total="$total" -v calls="$calls" 'BEGIN { printf "%.0f", total / calls }'
}
