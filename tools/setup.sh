#!/usr/bin/env bash
# Installs the Debian packages that selfview needs to build and test. Runs apt-get only when a
# package is missing, so a second run costs nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++          # the build
  libgtest-dev libgmock-dev      # the tests
  libbenchmark-dev               # the benchmarks
  valgrind                       # instruction counts of the benchmarks (callgrind)
  libncurses-dev                 # the terminal viewer
  nasm                           # the 8086 viewer
  libx86emu-dev                  # the emulator that checks the 8086 viewer
  tmux                           # end-to-end tests of the terminal viewer
  clang libclang-rt-14-dev       # fuzz targets (libFuzzer)
  clang-format                   # the sources' format, checked by a test
)
# Only the DOSBox smoke test (tools/dosbox_smoke.sh) asks for these.
if [[ "${1:-}" == "--dosbox" ]]; then
  packages+=(dosbox xvfb xauth xdotool)
fi
# Only the terminal viewer's measurement beside less (cli/view_measure.sh) asks for these.
if [[ "${1:-}" == "--measure" ]]; then
  packages+=(hyperfine less)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
