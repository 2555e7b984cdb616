#!/usr/bin/env bash
# Measures the web page in headless Chromium: its bytes without a document, with the benchmark
# document (about 55 KB of text) and with a series of ten of it, the time from opening those
# pages to their first frame, and from a key to the frame that shows its result.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build web

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target selfview selfview_view_measure

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/cli/selfview_view_measure document >"$work/doc.txt"
build/selfview pack "$work/doc.txt" -o "$work/doc.exe" --title "Benchmark document"
build/selfview html "$work/doc.exe" -o "$work/doc.html"
build/selfview html -o "$work/reader.html"
# A series of ten: the benchmark document ten times over, under ten names.
for i in 1 2 3 4 5 6 7 8 9 10; do cp "$work/doc.exe" "$work/doc$i.exe"; done
build/selfview html "$work"/doc{1,2,3,4,5,6,7,8,9,10}.exe -o "$work/series.html"
node web/measure.mjs "$work/reader.html" "$work/doc.html" "$work/series.html"
