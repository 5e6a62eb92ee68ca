#!/usr/bin/env bash
# The real program under a virtual display and without a D-Bus session bus: it starts as one
# instance, completes its setup, says honestly that no tray host shows its icon, every window's page
# talks to the core, a second launch hands over, is acknowledged and ends, and it ends cleanly on
# SIGHUP. Then once more with a session bus but no tray host, where the indicator's fallback runs.
# The sanitizer build runs this too. Prints figures: the second launch's time and the
# memory of the process tree with the main window shown.
# Usage: starts_under_xvfb.sh <tovi executable> <artifact folder>
set -euo pipefail
program="$1"
artifacts="$2"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }

source "$(dirname "$0")/lib.sh"
program_home
unset DBUS_SESSION_BUS_ADDRESS

# A test site on this computer reaches the pages through their metadata.
start_program "$program"

wait_for "[App] Setup complete" 60
wait_for "[App] System tray not shown: no D-Bus session bus" 1
grep -qF "[App] System tray created" "$log" && fail "the tray claims to be created with no tray host"
wait_for "[Frontend] [Sync] Window init: label=main, isMainWindow=true" 30
wait_for "[Frontend] [Sync] Window init: label=toast, isMainWindow=false" 30
wait_for "[Frontend] [Sync] Setting API base URL: $site" 10
wait_for "[App] API base URL set to: $site" 10
wait_for "[Frontend] [Sync] Language: " 10
memory_figures "with the main window shown"

mkdir -p "$artifacts"
command -v import >/dev/null && import -window root "$artifacts/tovi-started.png" 2>/dev/null || true

start=$(date +%s%N)
"$program" "qorn-tovi://auth?ticket=1" >"$home/second" 2>&1 || fail "the second launch was not acknowledged: $(cat "$home/second")"
echo "FIGURE second launch handed over and acknowledged in $(( ($(date +%s%N) - start) / 1000000 )) ms"
wait_for "[App] Another instance tried to start" 10
wait_for "[App] Deep link received in single-instance callback (25 chars)" 1

kill -HUP "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGHUP"
grep -qF "[App] RunEvent::Exit" "$log" && grep -qF "[App] Cleanup completed" "$log" || fail "no clean-up"
[ -e "$XDG_RUNTIME_DIR/com.tovi.client.instance" ] && fail "the instance socket was left behind"
[ -z "$(ls "$TMPDIR")" ] || fail "files left in the temporary folder: $(ls "$TMPDIR")"
if grep -qF "ticket=1" "$log"; then echo "FAIL: a deep link reached the log"; exit 1; fi

# A session bus but no tray host (a desktop without a tray): the indicator's fallback icon runs.
dbus-daemon --session --address="unix:path=$home/bus" --nofork --nopidfile >/dev/null 2>&1 &
track $!
for _ in $(seq 1 50); do [ -S "$home/bus" ] && break; sleep 0.1; done
rm -f "$log"
DBUS_SESSION_BUS_ADDRESS="unix:path=$home/bus" start_program "$program" --autostart
wait_for "[App] System tray not shown: no tray host runs on this desktop" 60
sleep 2   # the fallback icon is set up from the main loop shortly after start
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status with a session bus and no tray host"
[ -z "$(ls "$TMPDIR")" ] || fail "the tray left files in the temporary folder: $(ls "$TMPDIR")"
echo "1 passed, 0 failed"
