#!/usr/bin/env bash
# Measures the terminal viewer beside less and the file commands beside iconv, and prints the
# figures as rows of a Markdown table, each with its ratio:
#   - the bytes and write() calls of the first frame, a Down and a PgDn, on an 80 x 25
#     pseudo-terminal (TERM=xterm-256color): for /usr/share/common-licenses/GPL-3 packed, beside
#     less on the text, with its stock prompt and with -M (which shows line numbers, as the
#     status row does); for the benchmark document (colour codes on almost every line), beside
#     less -R on the same text with the colours as escape sequences; each program is given its
#     own keys (less its j and space: sent ESC O B, it echoes the sequence on its prompt line);
#   - the instructions (callgrind over the same pseudo-terminal runs) of the start to the first
#     frame, of a Down and of a PgDn, beside less's;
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
measure=$PWD/build/cli/selfview_view_measure
selfview=${SELFVIEW:-$PWD/build/selfview}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/common-licenses/GPL-3 "$work/gpl.txt"
cd "$work"
"$selfview" pack gpl.txt -o gpl.exe
"$measure" document >bench-cp437.txt
# (The benchmark document's stray tildes draw warnings, which are not measured.)
"$selfview" pack --cp437 bench-cp437.txt -o bench.exe --title "Benchmark document" 2>/dev/null
"$selfview" unpack bench.exe --utf8 -o bench.txt
# less shows one text line more than the viewer (its prompt row against the title and status
# rows): its texts start with a blank line, so that each Down brings the same line into view.
{ echo; cat gpl.txt; } >gpl-less.txt
{ echo; "$measure" document sgr; } >bench-sgr.txt
export TERM=xterm-256color LC_ALL=C.UTF-8

# A run: the text that ends the first frame, Down, PgDn, the key that quits, the command. The
# status row ends selfview's frame; less's stock prompt, the file's name, ends its own.
view=("Col 001" '\e[B' '\e[6~' '\e\e' "$selfview" view)
# Each program is started by its path, so that neither start pays for a search of PATH.
less=$(command -v less)
less_gpl=(gpl-less.txt j ' ' q "$less" gpl-less.txt)
less_gpl_m=(gpl-less.txt j ' ' q "$less" -M gpl-less.txt)
less_sgr=(bench-sgr.txt j ' ' q "$less" -R bench-sgr.txt)
less_sgr_m=(bench-sgr.txt j ' ' q "$less" -R -M bench-sgr.txt)
less_bench=(bench.txt j ' ' q "$less" bench.txt)

echo "| | measured | |"
echo "|---|---|---|"
"$measure" bytes GPL-3 "${view[@]}" gpl.exe -- "${less_gpl[@]}"
"$measure" bytes "GPL-3 (less -M)" "${view[@]}" gpl.exe -- "${less_gpl_m[@]}"
"$measure" bytes "colour document (less -R)" "${view[@]}" bench.exe -- "${less_sgr[@]}"
"$measure" bytes "colour document (less -R -M)" "${view[@]}" bench.exe -- "${less_sgr_m[@]}"
"$measure" instructions GPL-3 "${view[@]}" gpl.exe -- "${less_gpl[@]}"
"$measure" instructions "GPL-3 (less -M)" "${view[@]}" gpl.exe -- "${less_gpl_m[@]}"
"$measure" startup "$runs" "packaged document" "${view[@]}" bench.exe -- "${less_bench[@]}"
"$measure" startup "$runs" "plain text" "${view[@]}" bench.txt -- "${less_bench[@]}"

# The file commands beside iconv making the same conversion, to their end.
"$measure" race "$runs" "pack, time" "$selfview" pack bench.txt -o /dev/null -- \
  iconv -f UTF-8 -t CP437 bench.txt
"$measure" race "$runs" "check, time" "$selfview" check bench.txt -- \
  iconv -f UTF-8 -t CP437 bench.txt
"$measure" race "$runs" "check GPL-3, time" "$selfview" check gpl.txt -- \
  iconv -f UTF-8 -t CP437 gpl.txt
"$measure" race "$runs" "unpack --utf8, time" "$selfview" unpack bench.exe --utf8 -- \
  iconv -f CP437 -t UTF-8 bench-cp437.txt

# Instructions of a whole command, as callgrind counts them.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-fd=3 "$@" 3>&1 >/dev/null 2>/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' || true
}
iconv_count=$(instructions iconv -f UTF-8 -t CP437 bench.txt)
row() {
  local count
  count=$(instructions "${@:2}")
  printf '| %s, %s KB text | %s instructions, %s× iconv (%s) | |\n' "$1" \
    "$(($(stat -c %s bench.txt) / 1000))" "$count" \
    "$(awk -v a="$count" -v b="$iconv_count" 'BEGIN { printf "%.2f", a / b }')" "$iconv_count"
}
row pack "$selfview" pack bench.txt -o /dev/null
row check "$selfview" check bench.txt
row "unpack --utf8" "$selfview" unpack bench.exe --utf8
# The viewer's start up to its first key wait, on the in-memory screen: loading, checking and
# (for a text) packing the document, and the first frame.
for source in bench.exe bench.txt; do
  printf '| view --dump, %s | %s instructions | |\n' "$source" \
    "$(instructions "$selfview" view "$source" --dump)"
done
