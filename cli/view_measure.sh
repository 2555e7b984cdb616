#!/usr/bin/env bash
# Measures `selfview view` on a terminal beside less, on the benchmark document (about 55 KB of
# text): the time from process start to the first frame (hyperfine, repeated runs), and the
# bytes written for the first frame, per Down and per PgDn. Each program runs on an 80 x 25
# pseudo-terminal of its own, with TERM=xterm-256color.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build test measure

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target selfview selfview_view_measure
measure=build/cli/selfview_view_measure

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$measure" document >"$work/doc.txt"
build/selfview pack "$work/doc.txt" -o "$work/doc.exe" --title "Benchmark document"
export TERM=xterm-256color

# The status row ends selfview's first frame; less is given a prompt that ends its own.
view_frame=(Col\ 001 build/selfview view "$work/doc.exe")
text_frame=(Col\ 001 build/selfview view "$work/doc.txt")
less_frame=(@@FRAME@@ less -P@@FRAME@@ "$work/doc.txt")

echo "== bytes written: selfview view"
"$measure" bytes "${view_frame[0]}" '\e[B' '\e[6~' '\e\e' "${view_frame[@]:1}"
echo "== bytes written: less"
"$measure" bytes "${less_frame[0]}" '\e[B' '\e[6~' 'q' "${less_frame[@]:1}"

echo "== time from process start to first frame"
printf -v view_command '%q ' "$measure" first-frame "${view_frame[@]}"
printf -v text_command '%q ' "$measure" first-frame "${text_frame[@]}"
printf -v less_command '%q ' "$measure" first-frame "${less_frame[@]}"
hyperfine -N --warmup 20 --runs 300 -n "selfview view DOC.EXE" "$view_command" \
  -n "selfview view DOC.TXT (packed in memory)" "$text_command" -n "less DOC.TXT" "$less_command"
