#!/usr/bin/env bash
# Writes cli/start_sections.txt: the code sections (one function each, as -ffunction-sections
# makes them, the C++ runtime's too) that `selfview view` runs from its start to its first frame
# and its end, for the linker to place side by side (cli/CMakeLists.txt). The kernel maps a
# program's code in runs of pages around each page it touches, so the code of the start spread
# over the whole program made nearly all of it resident; side by side, it is a few runs.
# A function the list misses only costs memory, never correctness: run this again when the
# start changes much (a new command path, a new library).
#
#   tools/start_sections.sh      (needs valgrind and tmux: tools/setup.sh bench test)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build bench test

build=build-sections
cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF -DSELFVIEW_WEB=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target selfview >/dev/null
program=$PWD/$build/selfview

work=$(mktemp -d)
socket=selfview-sections-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp /usr/share/common-licenses/GPL-3 "$work/gpl.txt"
"$program" pack "$work/gpl.txt" -o "$work/gpl.exe"
# A text whose markup looks unintended, which the viewer reports at its end.
printf 'Odd tildes ~~~~~ here, ~~~ there,\n~zz and ~~ ~1 ~#\n' >"$work/tildes.txt"

# Each run under callgrind on an 80 x 25 terminal, until its first frame, then Esc Esc.
run=0
for file in "$work/gpl.exe" "$work/gpl.txt" examples/welcome.txt "$work/tildes.txt"; do
  run=$((run + 1))
  # (TERM set in the command: tmux gives a pane its own, whatever the session's environment.)
  tmux -L "$socket" new-session -d -x 80 -y 25 \
    "env TERM=xterm-256color LC_ALL=C.UTF-8 valgrind --tool=callgrind --demangle=no --callgrind-out-file=$work/run$run $program view $file 2>/dev/null"
  for _ in $(seq 600); do
    tmux -L "$socket" capture-pane -p | grep -q "Col 001" && break
    sleep 0.1
  done
  tmux -L "$socket" send-keys Escape Escape
  for _ in $(seq 600); do
    tmux -L "$socket" has-session 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/run$run" ] || { echo "start_sections: the run of $file left no profile" >&2; exit 1; }
done

# The functions of the program that ran, by their symbols, in the order callgrind lists them.
awk -v program="$program" '
  # callgrind names an object or a function by "(id) name" where it first appears in a file,
  # whether as the one measured (ob=, fn=) or as one it calls (cob=, cfn=), and by "(id)" after.
  function named(table, line,    id) {
    match(line, /\([0-9]+\)/)
    id = substr(line, RSTART + 1, RLENGTH - 2)
    if (length(line) > RSTART + RLENGTH) table[id] = substr(line, RSTART + RLENGTH + 1)
    return table[id]
  }
  FNR == 1 { split("", object); split("", name) }
  /^c?ob=/ { o = named(object, $0); if ($0 ~ /^ob=/) ours = o == program; next }
  /^c?fn=/ {
    symbol = named(name, $0)
    if ($0 !~ /^fn=/ || !ours) next
    sub(/'"'"'[0-9]+$/, "", symbol)
    if (!(symbol in seen)) { seen[symbol] = 1; print symbol }
  }' "$work"/run* >"$work/symbols"

# Each symbol's section, from the program's objects and archives and the runtime's archives.
inputs=("$build/cli/CMakeFiles/selfview.dir/main.cc.o")
mapfile -t -O 1 inputs < <(find "$build" -name '*.a')
for archive in libstdc++.a libgcc_eh.a libgcc.a; do
  inputs+=("$(g++ -print-file-name="$archive")")
done
objdump -t "${inputs[@]}" 2>/dev/null |
  awk '/ F / { for (i = 2; i < NF; i++) if ($i ~ /^\.text/) { print $NF, $i; break } }' \
    >"$work/sections"
{
  echo "# The code sections that the start of selfview view runs, placed side by side by the"
  echo "# linker; written by tools/start_sections.sh, do not edit."
  awk 'NR == FNR { if (!($1 in section)) section[$1] = $2; next }
       ($1 in section) && !(section[$1] in done) { done[section[$1]] = 1; print section[$1] }' \
    "$work/sections" "$work/symbols"
  # Every other section after them, so that they come first, beside the program's headers and
  # relocations, which the start reads too.
  echo ".text.*"
} >cli/start_sections.txt
echo "start_sections: $(($(wc -l <cli/start_sections.txt) - 3)) sections in cli/start_sections.txt"
