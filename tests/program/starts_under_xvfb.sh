#!/usr/bin/env bash
# The real program under a virtual display: it starts as one instance, completes its setup, every
# window's page talks to the core, a second launch hands over and ends, and it ends cleanly on SIGTERM.
# Usage: starts_under_xvfb.sh <tovi executable> <artifact folder>
set -euo pipefail
program="$1"
artifacts="$2"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }

home="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log="$XDG_DATA_HOME/com.tovi.app/logs/tovi-debug.log"

"$program" >"$home/stdout" 2>&1 &
pid=$!

wait_for() {   # wait_for <line> <seconds>
  for _ in $(seq 1 $(( $2 * 10 ))); do
    grep -qF "$1" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended early"; cat "$home/stdout"; exit 1; }
    sleep 0.1
  done
  echo "FAIL: no \"$1\" within $2 s"; cat "$home/stdout"; exit 1
}

wait_for "[App] Setup complete" 30
wait_for "[App] System tray created" 1
wait_for "[Frontend] page loaded in main" 30
wait_for "[Frontend] page loaded in toast" 30

mkdir -p "$artifacts"
command -v import >/dev/null && import -window root "$artifacts/tovi-started.png" 2>/dev/null || true

"$program" "qorn-tovi://auth?ticket=1" >"$home/second" 2>&1 || { echo "FAIL: the second launch failed"; exit 1; }
wait_for "[App] Another instance tried to start" 10

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$home/stdout"; exit 1; }
grep -qF "[App] RunEvent::Exit" "$log" && grep -qF "[App] Cleanup completed" "$log" || { echo "FAIL: no clean-up"; exit 1; }
if grep -qF "ticket=1" "$log"; then echo "FAIL: a deep link reached the log"; exit 1; fi
echo "1 passed, 0 failed"
