#!/usr/bin/env bash
# Sets up, builds, packs the bundled sample document with `selfview pack` and opens it with
# `selfview view` in this terminal (Esc leaves). Without a terminal (a CI log, a pipe) it prints
# the first screen instead, as `selfview view --dump` shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target selfview
build/selfview pack examples/welcome.txt -o build/welcome.EXE
if [ -t 0 ] && [ -t 1 ]; then
  exec build/selfview view build/welcome.EXE
fi
echo "No terminal here: the first screen of build/welcome.EXE, from 'selfview view --dump':"
build/selfview view build/welcome.EXE --dump
