#!/usr/bin/env bash
# The whole dictation on Windows, under Wine on the test display with the test run's PulseAudio:
# the Windows program, signed in through its settings file, with the fake service answering and
# Wine's Notepad in the foreground. Right Alt is held on the display's own keyboard while the test
# microphone speaks.
#   1. Exactly one Ogg Opus upload with the session, the answer in Notepad once, the clipboard
#      the user had back afterwards.
#   2. A word selected, a replacing answer: the upload carries the word (found with Ctrl+C, as
#      Wine has no UI Automation), and as the field's editability is then only assumed, the
#      answer goes to the result window: Notepad keeps its text, the clipboard comes back.
#   3. The word still selected, a plain answer: the paste replaces it.
# Right Alt never reaches Notepad (its menu stays closed), and Ctrl+C ends the program through its
# exit event. Prints the time from the key release to the upload and to the text in Notepad.
# Usage: dictates_into_notepad.sh <tovi.exe> <tovi-notepad.exe> <tovi-fake-service> <tovi-test-keys>
set -euo pipefail
program="$1" notepad_tool="$2" service="$3" keys="$4"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }
[ -n "${WINEPREFIX:-}" ] || { echo "SKIPPED: no Wine prefix (scripts/test.sh starts Wine)"; exit 0; }

source "$(dirname "$0")/../lib.sh"
# Not program_home: Wine's processes keep the test run's environment. With another TMPDIR, Wine 8.0
# listed no audio device in a new prefix.
home="$(mktemp -d)"
# The program's folders in the Wine prefix, left from no earlier run.
local_app_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
rm -rf "$local_app_data/com.tovi.client" "$local_app_data/com.tovi.app"
log="$local_app_data/com.tovi.app/logs/tovi-debug.log"
# The fake service's user, as the pages back the sign-in up.
mkdir -p "$local_app_data/com.tovi.client"
echo '{"auth_sid": "fake-session-sid-8c41", "auth_uid": "fake-user-uid-3b77", "onboarding_completed": true}' \
  >"$local_app_data/com.tovi.client/settings.json"

notepad() { wine "$notepad_tool" "$@"; }
press() { "$keys" down "$1" >/dev/null; "$keys" up "$1" >/dev/null; }
wait_for_menu_mode() {   # wait_for_menu_mode menu|none
  for _ in $(seq 1 100); do [ "$(notepad menu-mode)" = "$1" ] && return 0; sleep 0.1; done
  fail "Notepad's menu mode is \"$(notepad menu-mode)\", not \"$1\""
}
asr_uploads() { jq -c 'select(.method == "POST" and .path == "/api/voice/asr/v2")' "$requests"; }

start_fake_service "$service" --answer "Hello world" --replace "planet" --answer "planet"
espeak-ng -w "$home/speech.wav" "hello world, this is the test microphone speaking"

wine notepad >"$home/notepad" 2>&1 &
track $!
for _ in $(seq 1 300); do notepad focus 2>/dev/null && break; sleep 0.2; done
notepad focus || fail "Notepad did not come to the foreground"
# The menu check sees an Alt that reaches Notepad: a tap of Left Alt opens its menu, Escape closes it.
press Alt_L
wait_for_menu_mode menu
press Escape
wait_for_menu_mode none
notepad set-clipboard "clipboard before"

[ "$(notepad microphones)" -gt 0 ] || fail "Wine lists no microphone"

start_program wine "$program"
wait_for "[App] Setup complete" 120
wait_for "[HookWindows] Keyboard hook installed successfully" 30
grep -qF "[App] Session restored from the settings file" "$log" || fail "the session was not restored"
# A dictation waits for the recorder while it warms up, then again while the device watcher's first
# look re-opens it.
wait_for "[App] Audio pre-warm successful" 30
wait_for "[RecorderThread] Reinit complete" 30
notepad focus || fail "Notepad lost the foreground to the program"

# Stamps (bash's real-time clock) the moment Notepad holds <text>, in the background.
watch_notepad() {   # watch_notepad <text>
  rm -f "$home/seen" "$home/watching"
  { notepad wait-text "$1" 60 | { read -r _; : >"$home/watching"; read -r text; echo "$EPOCHREALTIME $text" >"$home/seen"; }; } &
  watcher=$!
  for _ in $(seq 1 300); do [ -e "$home/watching" ] && return 0; sleep 0.1; done
  fail "the Notepad watcher did not start"
}
# Right Alt held while the microphone speaks; sets $held, $released (CLOCK_MONOTONIC us) and
# $released_at (real time).
dictate_into_notepad() {   # dictate_into_notepad <seconds held>
  held="$1"
  paplay -d voice "$home/speech.wav" &
  local play=$!
  "$keys" down Alt_R >/dev/null
  sleep "$held"
  released=$("$keys" up Alt_R)
  released_at=$EPOCHREALTIME
  kill "$play" 2>/dev/null || true
  wait "$play" 2>/dev/null || true
}
upload() { asr_uploads | sed -n "$1p"; }   # upload <number>: the recognition request of that dictation
# Exactly one upload for this dictation, with the session, the selected text's length and Ogg Opus
# audio no longer than the key was held (a device format taken wrongly stretches it). It may be
# shorter: on a busy machine Wine drops captured audio. Then the clipboard back, Notepad's menu closed.
check_dictation() {   # check_dictation <number> <selected bytes>
  wait_for_sessions "$1"
  [ "$(asr_uploads | wc -l)" -eq "$1" ] || fail "$(asr_uploads | wc -l) uploads, not $1"
  jq -e --argjson held "$held" --argjson selected "$2" '.session
    and ([.parts[] | select(.type == "audio/ogg" and .seconds > 0.3 and .seconds < $held + 0.7)] | length == 1)
    and ([.parts[] | select(.name == "selectedText" and .bytes == $selected)] | length == 1)' \
    <<<"$(upload "$1")" >/dev/null || fail "upload $1 is not up to ${held} s of Ogg Opus audio with the session and $2 selected bytes"
  notepad wait-clipboard "clipboard before" 30 >/dev/null || fail "the clipboard holds \"$(notepad clipboard)\""
  [ "$(notepad menu-mode)" = none ] || fail "Right Alt opened Notepad's menu"
}
# The answer in Notepad: the figures, and the text still there once (the paste came once).
check_delivery() {   # check_delivery <number> <text in Notepad>
  wait "$watcher" || fail "Notepad holds \"$(notepad text)\", not \"$2\""
  local seen_at
  seen_at=$(cut -d' ' -f1 "$home/seen")
  echo "FIGURE key release -> upload: $(( ($(upload "$1" | jq .received_us) - released) / 1000 )) ms"
  echo "FIGURE key release -> text in Notepad: $(awk -v a="$released_at" -v b="$seen_at" 'BEGIN { printf "%d", (b - a) * 1000 }') ms"
  [ "$(notepad text)" = "$2" ] || fail "Notepad holds \"$(notepad text)\", not \"$2\" once"
}

watch_notepad "Hello world"
dictate_into_notepad 2
check_dictation 1 0
check_delivery 1 "Hello world"

notepad select 6 11
dictate_into_notepad 1
wait_for "[Result] Showing 6 chars" 30
check_dictation 2 5
[ "$(notepad text)" = "Hello world" ] || fail "Notepad holds \"$(notepad text)\" after an answer for the result window"

notepad select 6 11
watch_notepad "Hello planet"
dictate_into_notepad 1
check_dictation 3 5
check_delivery 3 "Hello planet"

# Ctrl+C: Wine hands the console's control event to the program, which ends through its exit event.
kill -INT "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+C did not end the program"
wait "$pid" || fail "the program ended with code $?"
grep -qF "[App] RunEvent::Exit" "$log" || fail "the program ended without its exit event"
if grep -qF fake-session-sid-8c41 "$log"; then fail "the debug log holds the session id"; fi
echo "1 passed, 0 failed"
