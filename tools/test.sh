#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short run of each fuzz target. It also builds, without
# running them, a Release configuration and the program alone with Debian's packaging flags
# (dpkg-buildflags), so that neither breaks unseen. Warnings are errors in every build here.
#
# Each step prints one line; a step that fails prints its log in full (the tests that passed
# left out) and the run goes on. The last line counts every test that ran, in the form
#   tests: N passed, M failed
# where a build that fails counts as one failed test. The exit status is 1 when anything failed.
#   JOBS=N tools/test.sh    (default: every processor)
set -uo pipefail
cd "$(dirname "$0")/.."
if ! tools/setup.sh build test bench fuzz web; then
  echo "tests: 0 passed, 1 failed"
  exit 1
fi

jobs=${JOBS:-$(nproc)}
logs=build-logs
mkdir -p "$logs"
passed=0
failed=0

# Runs COMMAND... with its output in $logs/NAME.log and prints one line; on failure also the
# log, without the lines of build progress and of tests that passed.
step() {
  local name=$1
  shift
  local start=$SECONDS
  if "$@" >"$logs/$name.log" 2>&1; then
    printf '%-22s ok (%d s)\n' "$name" $((SECONDS - start))
    return 0
  fi
  printf '%-22s FAILED (%d s); its log, %s:\n' "$name" $((SECONDS - start)) "$logs/$name.log"
  grep -Ev '^\[[0-9]+/[0-9]+\] |^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$logs/$name.log"
  return 1
}

# Adds a runner's own count, the line "tests: N passed, M failed" that ends its log, to the
# total; a runner that ended without one counts as one failed test.
tally() {
  local line
  line=$(grep -E '^tests: [0-9]+ passed, [0-9]+ failed$' "$logs/$1.log" | tail -n 1)
  if [[ $line =~ ^tests:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    passed=$((passed + BASH_REMATCH[1]))
    failed=$((failed + BASH_REMATCH[2]))
  else
    failed=$((failed + 1))
  fi
}

configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" &&
    cmake --build "$dir" -j "$jobs"
}

# Builds DIR with the given cmake options; a build that fails counts as a failed test.
build() {
  step "$1" configure_and_build "$@" || {
    failed=$((failed + 1))
    return 1
  }
}

# The number NAME="N" of the test suite in a JUnit report FILE (its first such attribute).
junit_count() {
  grep -m 1 -oE "\b$1=\"[0-9]+\"" "$2" | tr -dc 0-9
}

# Runs the tests of the build DIR and ends with their count, taken from CTest's JUnit report
# (a skipped test is neither passed nor failed).
ctest_counted() {
  local dir=$1 report=$PWD/$1/junit.xml status=0
  rm -f "$report"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --output-junit "$report" || status=$?
  [ -s "$report" ] || return 1
  local tests failures skipped
  tests=$(junit_count tests "$report")
  failures=$(junit_count failures "$report")
  skipped=$(($(junit_count skipped "$report") + $(junit_count disabled "$report")))
  echo "skipped: $skipped"
  echo "tests: $((tests - failures - skipped)) passed, $failures failed"
  return $status
}

# Builds DIR and runs its tests.
tested() {
  build "$@" -DBUILD_TESTING=ON || return 0
  step "ctest-$1" ctest_counted "$1"
  tally "ctest-$1"
}

# The web page's WebAssembly is made the same way in every build, so only the first makes it.
tested build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELFVIEW_BENCHMARKS=ON
tested build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSELFVIEW_SANITIZE=ON -DSELFVIEW_WEB=OFF

# Built only, each counted as one test: Release (-O3) of everything, and the program alone as
# tools/package.sh builds it (CMake reads CXXFLAGS and LDFLAGS, not CPPFLAGS).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build build-release -DCMAKE_BUILD_TYPE=Release -DSELFVIEW_BENCHMARKS=ON -DSELFVIEW_WEB=OFF &&
  passed=$((passed + 1))
build build-debflags -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" && passed=$((passed + 1))

# A short run of each fuzz target, when clang is there to build them.
if command -v clang++ >/dev/null; then
  step fuzz tools/fuzz.sh 30
  tally fuzz
fi

echo "tests: $passed passed, $failed failed"
((failed == 0))
