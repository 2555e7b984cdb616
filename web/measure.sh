#!/usr/bin/env bash
# Measures the web page in headless Chromium: its bytes without a document, the time from
# opening the page of the benchmark document (about 55 KB of text) to its first frame, and
# from a key to the frame that shows its result.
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
node web/measure.mjs "$work/reader.html" "$work/doc.html"
