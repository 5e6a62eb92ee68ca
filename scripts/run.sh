#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tovi. Without a desktop (no DISPLAY) it starts a
# virtual display first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tovi
source scripts/test-services.sh
start_xvfb
build/src/tovi "$@"
