#!/usr/bin/env bash
# Remakes the README's pictures of the sample document from the current sources: builds the
# program alone (as tools/demo.sh does), packs examples/welcome.txt and writes, with
# `selfview view --keys ... --png`, the screens that the README shows into examples/pictures/.
# Run it after a change to the screen or to the sample document, and commit the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build

cmake -S . -B build-demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-demo -j "$(nproc)" --target selfview >/dev/null
build-demo/selfview pack examples/welcome.txt -o build-demo/welcome.EXE

# Each picture: its name, then the keys that lead to its screen.
pictures=(
  "first-page" ""
  "find-prompt" "F c o l o u r s"
  "bookmark-f2" "F2"
)
mkdir -p examples/pictures
for ((i = 0; i < ${#pictures[@]}; i += 2)); do
  png="examples/pictures/welcome-${pictures[i]}.png"
  build-demo/selfview view build-demo/welcome.EXE --keys "${pictures[i + 1]}" --png "$png"
  echo "pictures: $png"
done
