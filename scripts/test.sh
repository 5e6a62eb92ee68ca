#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native tests (a plain build, then the
# fast ones again under AddressSanitizer and UndefinedBehaviorSanitizer) with the services they need,
# the web UI's unit tests and page tests (the bundle the build embedded, in headless Chromium, then
# the engine-dependent ones in WebKitGTK), and
# the portable layers cross-built for Windows with their tests run under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

scripts/install-deps.sh
source scripts/test-services.sh
start_pulseaudio
start_xvfb

echo "== include order"
scripts/check-includes.py --self-test
scripts/check-includes.py

echo "== native build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== native tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== web UI: types, unit tests, page tests"
(cd ui && npm run --silent typecheck && npm test --silent && npm run --silent test:pages)

echo "== web UI: page tests in WebKitGTK, the program's engine (keys as X events; prints the answer benchmark)"
(cd ui && TOVI_TEST_KEYS="$root/build/tests/program/tovi-test-keys" npm run --silent test:webkit)

echo "== native tests under sanitizers"
# The fast tests again, the program test among them with the web UI built above.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVI_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" --target fast_tests
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L fast

echo "== Windows cross-build: the portable layers, their tests under Wine"
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows -j "$jobs"
start_wine
ctest --test-dir build-windows --output-on-failure -j "$jobs"

echo "== C++ layout (.clang-format)"
scripts/check-format.sh
