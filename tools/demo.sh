#!/usr/bin/env bash
# Sets up, builds the program alone (no tests, so only its own build packages are installed),
# packs the bundled sample document with `selfview pack` and opens it with `selfview view` in
# this terminal (Esc leaves). Without a terminal (a CI log, a pipe) it prints the first screen
# instead, as `selfview view --dump` shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build

cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-demo -j "$(nproc)" --target selfview >/dev/null
build-demo/selfview pack examples/welcome.txt -o build-demo/welcome.EXE
if [ -t 0 ] && [ -t 1 ]; then
  exec build-demo/selfview view build-demo/welcome.EXE
fi
echo "No terminal here: the first screen of build-demo/welcome.EXE, from 'selfview view --dump':"
build-demo/selfview view build-demo/welcome.EXE --dump
