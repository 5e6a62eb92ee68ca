#!/usr/bin/env bash
# The selection probe reaches another application whatever the trigger: with Right Ctrl, and with
# the combination Ctrl+Shift+A, held on the display's own keyboard over a GTK editor that is not
# in an accessibility tree (no accessibility bus), so only the probe's Ctrl+C can read the
# selection. "world" selected, the upload carries it: 5 bytes of selected text.
# Usage: probe_with_any_trigger.sh <tovi> <tovi-fake-service> <tovi-test-editor> <tovi-test-keys>
set -euo pipefail
program="$1" service="$2" editor="$3" keys="$4"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }

source "$(dirname "$0")/lib.sh"
program_home
unset DBUS_SESSION_BUS_ADDRESS   # no accessibility tree: the editor's selection only through Ctrl+C
sign_in
start_fake_service "$service" --answer "planet"

# probe_with <hotkey as the pages store it> <keysym>...: the keys held in order, released backwards.
probe_with() {
  local hotkey="$1" key uploads
  shift
  set_stored_hotkey "$hotkey"
  rm -f "$log"
  start_program "$program"
  wait_for "[HookWindows] Keyboard hook installed successfully" 60
  wait_for "[Frontend] [Sync] Hotkey sync OK" 30

  "$editor" >"$home/editor" 2>"$home/editor-errors" &
  local editor_pid=$!
  track "$editor_pid"
  for _ in $(seq 1 300); do grep -q '^ready ' "$home/editor" && break; sleep 0.1; done
  grep -q '^ready ' "$home/editor" || fail "the editor did not start: $(cat "$home/editor-errors")"
  xdotool type --delay 20 "hello world"
  for _ in $(seq 1 50); do grep -q '^changed entry [0-9]* hello world$' "$home/editor" && break; sleep 0.1; done
  xdotool key shift+ctrl+Left   # selects "world"

  uploads=$(request_count POST /api/voice/asr/v2)
  for key in "$@"; do "$keys" down "$key" >/dev/null; done
  wait_for "[start_recording_core] recorder.start() returned OK" 5
  sleep 1
  for (( i = $#; i > 0; i-- )); do "$keys" up "${!i}" >/dev/null; done
  for _ in $(seq 1 100); do [ "$(request_count POST /api/voice/asr/v2)" -gt "$uploads" ] && break; sleep 0.1; done
  [ "$(request_count POST /api/voice/asr/v2)" -gt "$uploads" ] || fail "$hotkey: no upload"
  local selected
  selected="$(jq -s 'map(select(.path == "/api/voice/asr/v2")) | last | .parts[] | select(.name == "selectedText") | .bytes' "$requests")"
  [ "$selected" = 5 ] || fail "$hotkey: the upload carried $selected bytes of selected text, not 5"

  kill "$editor_pid"
  kill -TERM "$pid"
  wait "$pid" || fail "$hotkey: the program did not end cleanly"
}

probe_with '{"key": "Right Ctrl", "modifiers": []}' Control_R
probe_with '{"key": "A", "modifiers": ["Ctrl", "Shift"]}' Control_L Shift_L a
echo "1 passed, 0 failed"
