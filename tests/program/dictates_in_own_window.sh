#!/usr/bin/env bash
# Dictation inside the program's own window: with the main window holding the X input focus, Right
# Alt held for about 1.5 s (XTest, as a user's keyboard) reaches the page's hotkey listener, which
# starts and ends the recording through the core; the speech goes to the fake service once and the
# pipeline completes.
# Usage: dictates_in_own_window.sh <tovi executable> <tovi-fake-service executable>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }

program_home
sign_in
start_fake_service "$2" --answer "hello from the test"
espeak-ng -w "$home/speech.wav" "Hello world, this is a dictation test." || fail "espeak-ng made no speech"
start_program "$1"

# The main window's page has pushed its settings and its hotkey listener is listening.
wait_for "[Frontend] [Sync] Hotkey sync OK" 60
wait_for "[Frontend] [HotkeyListener] Core hotkey config" 10
window="$(xdotool search --sync --onlyvisible --name 'Tovi - ' | head -n 1)"
[ -n "$window" ] || fail "the main window is not shown"
xdotool windowfocus --sync "$window"
sleep 0.5   # the page hears the focus

# By the keycode: asked for the keysym Alt_R, xdotool holds Alt_L too, which the listener rightly
# takes for another key held. 108 is Right Alt in the X server's default (evdev) keymap.
right_alt=108
xdotool keydown "$right_alt"
wait_for "[Frontend] [HotkeyListener] startRecording seq=1, isEditable=false, selLen=0" 5
wait_for "[Frontend] Hotkey pressed (with JS selection) from frontend" 5
wait_for "[start_recording_core] recorder.start() returned OK" 5
paplay -d voice "$home/speech.wav" &
track $!
sleep 1.5
xdotool keyup "$right_alt"
wait_for "[Frontend] Hotkey released from frontend" 5
wait_for "[handle_hotkey_released] Recording stopped: " 5
wait_for "[Pipeline] ASR result: " 30
wait_for "[Pipeline] NonEditable, showing result window" 5
wait_for "[Pipeline] is_processing = false" 5
wait_for "========== Recording Session End ==========" 5

starts="$(grep -cF "[start_recording_core] recorder.start() returned OK" "$log" || true)"
[ "$starts" -eq 1 ] || fail "$starts recordings started instead of one"
uploads="$(request_count "^POST /api/voice/asr/v2 ")"
[ "$uploads" -eq 1 ] || fail "$uploads recognition uploads instead of one"
echo "1 passed, 0 failed"
