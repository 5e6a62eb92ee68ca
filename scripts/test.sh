#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native tests (a plain build, then the
# fast ones again under AddressSanitizer and UndefinedBehaviorSanitizer) with the services they need,
# the web UI's unit tests and page tests (the bundle the build embedded, in headless Chromium, then
# the engine-dependent ones in WebKitGTK), and the portable layers cross-built for Windows (in the
# background from the native tests on) with their tests run under Wine. Prints each stage's wall
# time at the end, whether the run passed or not.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
source scripts/stage-times.sh

stage "packages"
scripts/install-deps.sh
source scripts/test-services.sh
source scripts/windows-build-beside.sh
trap 'print_stage_times; _stop_services' EXIT
start_pulseaudio
start_xvfb

stage "include order"
scripts/check-includes.py --self-test
scripts/check-includes.py

stage "native build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
stage "native tests"
start_windows_build
ctest --test-dir build --output-on-failure -j "$jobs"

stage "web UI: types, unit tests, page tests"
(cd ui && npm run --silent typecheck && npm test --silent && npm run --silent test:pages)

stage "web UI: page tests in WebKitGTK, the program's engine"
# Keys as X events; prints the answer benchmark.
(cd ui && TOVI_TEST_KEYS="$root/build/tests/program/tovi-test-keys" npm run --silent test:webkit)

stage "sanitizer build"
# Only what the fast tests run; the program test among them embeds the web UI built above as it is.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVI_SANITIZE=ON -DTOVI_WEB_UI_PREBUILT=ON >/dev/null
cmake --build build-asan -j "$jobs" --target fast_tests
stage "sanitizer tests"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L fast

stage "Windows cross-build, what the tests left"
finish_windows_build
stage "Windows tests under Wine"
start_wine
ctest --test-dir build-windows --output-on-failure -j "$jobs"
# Each executable is one ctest test there: name every test skipped inside one, with its reason.
awk '/: Skipped$/ { getline reason; while ((getline name) > 0 && name !~ /^\[  SKIPPED \]/) {}
  sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name); print "  skipped: " name ": " reason }' \
  build-windows/Testing/Temporary/LastTest.log

stage "C++ layout (.clang-format)"
scripts/check-format.sh
end_stages
