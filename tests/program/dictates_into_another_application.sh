#!/usr/bin/env bash
# The whole dictation into another application on an X11 desktop: the real program, signed in, with
# the fake service answering, a GTK editor with the focus, the accessibility bus, and the test
# microphone speaking while Right Alt is held on the display's own keyboard.
#   1. The answer lands in the editor's entry; the clipboard another client held is back after.
#   2. A word selected, a replacing answer: the word is replaced.
#   3. A dictation right after (its paste within the previous paste's restore time): its text lands
#      and the clipboard still comes back.
# The usage reports say "pasted", "replaced", "pasted".
# Right Alt never reaches the editor. Prints the time from the key release to the text in the editor.
# Usage: dictates_into_another_application.sh <tovi> <tovi-fake-service> <tovi-test-editor> <tovi-test-keys>
set -euo pipefail
program="$1" service="$2" editor="$3" keys="$4"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }

source "$(dirname "$0")/lib.sh"
program_home
use_test_services
start_accessibility_bus
sign_in
start_fake_service "$service" --answer "Hello world" --replace "planet" --answer " again"
start_program "$program"
wait_for "[App] Setup complete" 60
wait_for "[HookWindows] Keyboard hook installed successfully" 30
wait_for "[Frontend] [Sync] Hotkey sync OK" 30

espeak-ng -w "$home/speech.wav" "hello world, this is the test microphone speaking"

hold_user_clipboard

"$editor" >"$home/editor" 2>"$home/editor-errors" &
track $!
for _ in $(seq 1 100); do grep -q '^ready ' "$home/editor" && break; sleep 0.1; done
grep -q '^ready ' "$home/editor" || fail "the editor did not start: $(cat "$home/editor-errors")"

entry_text() { sed -n 's/^changed entry [0-9]* //p' "$home/editor" | tail -n 1; }
wait_for_entry() {   # wait_for_entry <text> <seconds>
  for _ in $(seq 1 $(( $2 * 20 ))); do [ "$(entry_text)" = "$1" ] && return 0; sleep 0.05; done
  fail "the entry holds \"$(entry_text)\", not \"$1\""
}
visible_after_release() {   # milliseconds from $released to the entry's last change
  local changed
  changed=$(sed -n 's/^changed entry \([0-9]*\) .*/\1/p' "$home/editor" | tail -n 1)
  echo $(( (changed - released) / 1000 ))
}

dictate "$keys" 2
wait_for_entry "Hello world" 15
echo "FIGURE key release -> text in the editor: $(visible_after_release) ms"
clipboard_back
wait_for_sessions 1

xdotool key shift+ctrl+Left
dictate "$keys" 1
wait_for_entry "Hello planet" 15
echo "FIGURE key release -> replaced word in the editor: $(visible_after_release) ms"
wait_for_sessions 2

dictate "$keys" 0.4
wait_for_entry "Hello planet again" 15
clipboard_back
wait_for_sessions 3

wait_for_reports "pasted replaced pasted"
[ "$(request_count POST /api/voice/asr/v2)" -eq 3 ] || fail "$(request_count POST /api/voice/asr/v2) uploads, not 3"
if grep -q '^key Alt' "$home/editor"; then fail "Right Alt reached the editor"; fi
echo "1 passed, 0 failed"
