#!/usr/bin/env bash
# Sets up, builds, and shows the first screen of the bundled sample document as the viewer
# draws it: the 25 rows, their colour attributes and the cursor.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target selfview_first_screen
build/tools/selfview_first_screen examples/welcome.txt
