#!/usr/bin/env bash
# Measures the terminal viewer beside less and the file commands beside iconv, and prints the
# figures as rows of a Markdown table:
#   - the bytes and write() calls of the first frame, a Down and a PgDn, on an 80 x 25
#     pseudo-terminal (TERM=xterm-256color): for /usr/share/common-licenses/GPL-3 packed, beside
#     less on the text; for the benchmark document (colour codes on almost every line), beside
#     less -R on the same text with the colours as escape sequences;
#   - the time from process start to the first frame and the peak memory, for the benchmark
#     document packed and as a UTF-8 text, beside less on that text: interleaved runs, medians;
#   - the time (interleaved runs, medians) and the instructions (callgrind) of pack, check and
#     unpack --utf8 on that text, beside iconv making the same conversion, and the instructions
#     of the viewer's start to its first frame.
# Usage: cli/view_measure.sh [RUNS]   (RUNS start-ups of each program, default 200)
#   SELFVIEW=PROGRAM cli/view_measure.sh   measures that selfview (another build, an older one)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
tools/setup.sh build bench measure

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 6 --target selfview selfview_view_measure >/dev/null
measure=build/cli/selfview_view_measure
selfview=${SELFVIEW:-$PWD/build/selfview}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/common-licenses/GPL-3 "$work/gpl.txt"
"$selfview" pack "$work/gpl.txt" -o "$work/gpl.exe"
"$measure" document >"$work/bench-cp437.txt"
"$selfview" pack --cp437 "$work/bench-cp437.txt" -o "$work/bench.exe" --title "Benchmark document"
"$selfview" unpack "$work/bench.exe" --utf8 -o "$work/bench.txt"
# less shows one text line more than the viewer (its prompt row against the title and status
# rows): its texts start with a blank line, so that each Down brings the same line into view.
{ echo; cat "$work/gpl.txt"; } >"$work/gpl-less.txt"
{ echo; "$measure" document sgr; } >"$work/bench-sgr.txt"
export TERM=xterm-256color LC_ALL=C.UTF-8

# A run: the text that ends the first frame, Down, PgDn, the key that quits, the command. The
# status row ends selfview's frame; less is given a prompt that ends its own.
view=("Col 001" '\e[B' '\e[6~' '\e\e' "$selfview" view)
less=(@@FRAME@@ j ' ' q less -P@@FRAME@@)

echo "| | measured | |"
echo "|---|---|---|"
"$measure" bytes GPL-3 "${view[@]}" "$work/gpl.exe" -- "${less[@]}" "$work/gpl-less.txt"
"$measure" bytes "colour document (less -R)" "${view[@]}" "$work/bench.exe" -- \
  "${less[@]}" -R "$work/bench-sgr.txt"
"$measure" startup "$runs" "packaged document" "${view[@]}" "$work/bench.exe" -- \
  "${less[@]}" "$work/bench.txt"
"$measure" startup "$runs" "plain text" "${view[@]}" "$work/bench.txt" -- \
  "${less[@]}" "$work/bench.txt"

# The file commands beside iconv making the same conversion, to their end.
"$measure" race "$runs" "pack, time" "$selfview" pack "$work/bench.txt" -o /dev/null -- \
  iconv -f UTF-8 -t CP437 "$work/bench.txt"
"$measure" race "$runs" "check, time" "$selfview" check "$work/bench.txt" -- \
  iconv -f UTF-8 -t CP437 "$work/bench.txt"
"$measure" race "$runs" "check GPL-3, time" "$selfview" check "$work/gpl.txt" -- \
  iconv -f UTF-8 -t CP437 "$work/gpl.txt"
"$measure" race "$runs" "unpack --utf8, time" "$selfview" unpack "$work/bench.exe" --utf8 -- \
  iconv -f CP437 -t UTF-8 "$work/bench-cp437.txt"

# Instructions of a whole command, as callgrind counts them.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' || true
}
iconv_count=$(instructions iconv -f UTF-8 -t CP437 "$work/bench.txt")
row() {
  local count
  count=$(instructions "${@:2}")
  printf '| %s, %s KB text | %s instructions, %s× iconv (%s) | |\n' "$1" \
    "$(($(stat -c %s "$work/bench.txt") / 1000))" "$count" \
    "$(awk -v a="$count" -v b="$iconv_count" 'BEGIN { printf "%.2f", a / b }')" "$iconv_count"
}
row pack "$selfview" pack "$work/bench.txt" -o /dev/null
row check "$selfview" check "$work/bench.txt"
row "unpack --utf8" "$selfview" unpack "$work/bench.exe" --utf8
# The viewer's start up to its first key wait, on the in-memory screen: loading, checking and
# (for a text) packing the document, and the first frame.
for source in bench.exe bench.txt; do
  printf '| view --dump, %s | %s instructions | |\n' "$source" \
    "$(instructions "$selfview" view "$work/$source" --dump)"
done
