#!/usr/bin/env bash
# Runs a command with a private session bus and the accessibility bus on it, on the test display.
# Usage: with_accessibility_bus.sh <command> <arguments>...
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
services_root="$(mktemp -d)"
source "$(dirname "$0")/../../scripts/test-services.sh"
_stop_actions+=("rm -rf '$services_root'")
start_accessibility_bus
"$@"
