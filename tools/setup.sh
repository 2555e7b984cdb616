#!/usr/bin/env bash
# Installs the Debian packages that selfview needs, by group; the one place that names them.
# Runs apt-get only when a package is missing, so a second run costs nothing.
#   tools/setup.sh [GROUP...]    without a group: build test bench fuzz web, all that the tests need
set -euo pipefail

groups=("$@")
((${#groups[@]})) || groups=(build test bench fuzz web)
packages=()
for g in "${groups[@]}"; do
  case "$g" in
    build) # the program: compiler and build tools, the 8086 assembler, the terminal console;
      # libansilove for view --png (optional: a build without it lacks only that); what reads a
      # text: decompression, libmagic, the encoding's guess, normalisation; and Unicode's data,
      # which tools/make_look_alikes.py derives the look-alike table from
      packages+=(cmake ninja-build g++ nasm libncurses-dev libansilove-dev zlib1g-dev liblzma-dev
                 libbz2-dev libmagic-dev libuchardet-dev libutf8proc-dev pkg-config unicode-data) ;;
    test) # GoogleTest; the emulator that runs the 8086 viewer; tmux for the terminal tests;
      # the terminfo entries of many terminals, whose moves a test costs; the source format;
      # dpkg-buildflags, whose flags one test build uses; libpng, which decodes the pictures in
      # their test; ansilove, the art renderer whose pictures of the ANSI art fixtures view --png
      # must equal; what the install test renders the man page and runs the bash completion
      # with; and the locale sources that an 8-bit locale (KOI8-R) is compiled from for the
      # glyph test
      packages+=(libgtest-dev libgmock-dev libx86emu-dev tmux ncurses-term clang-format dpkg-dev
                 libpng-dev ansilove man-db groff-base bash-completion locales) ;;
    bench) # Google Benchmark, and callgrind's instruction counts
      packages+=(libbenchmark-dev valgrind) ;;
    fuzz) # libFuzzer, and llvm-profdata and llvm-cov for the corpora's coverage
      packages+=(clang libclang-rt-14-dev llvm) ;;
    web) # selfview html: emscripten compiles the core for the page, which draws Unifont's glyphs;
      # its tests drive Chromium from node (puppeteer-core, installed below from web/'s lockfile)
      packages+=(emscripten unifont chromium)
      command -v npm >/dev/null || packages+=(nodejs npm) ;;
    package) # tools/package.sh: dpkg-shlibdeps for Depends, file for CPack to find it, lintian;
      # and what the web page of selfview html is built from, so that the package has it
      packages+=(dpkg-dev file lintian emscripten unifont) ;;
    dosbox) # tools/dosbox_smoke.sh: DOSBox on a virtual display, driven by typed keys
      packages+=(dosbox xvfb xauth xdotool) ;;
    measure) # cli/view_measure.sh: the pager the terminal viewer is measured beside
      packages+=(less) ;;
    *)
      echo "setup: unknown group '$g'; the groups are build test bench fuzz web package dosbox measure" >&2
      exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # Several scripts may set up at once: wait for the other's apt rather than fail.
  apt=(apt-get -o DPkg::Lock::Timeout=600 -qq)
  echo "setup: installing ${missing[*]}" >&2
  $sudo "${apt[@]}" update
  $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The browser tests' npm packages (puppeteer-core, axe-core), exactly as web/package-lock.json pins it; again only when
# the lockfile changed since.
if [[ " ${groups[*]} " == *" web "* ]]; then
  web=$(dirname "$0")/../web
  installed=$web/node_modules/.selfview-package-lock.json  # the lockfile npm ci last installed
  if ! cmp -s "$web/package-lock.json" "$installed"; then
    echo "setup: installing the browser tests' npm packages (npm ci in web/)" >&2
    npm ci --prefix "$web" --no-audit --no-fund --silent
    cp "$web/package-lock.json" "$installed"
  fi
fi
