#!/usr/bin/env bash
# Dictation inside the program's own window: with the main window holding the X input focus, Right
# Alt held for about 1.5 s (XTest, as a user's keyboard) reaches the page's hotkey listener, which
# starts and ends the recording through the core; the speech goes to the fake service once and the
# pipeline completes. The main window takes no text, so the answer, a table and a formula, goes to
# the result window: fitted to its card (kept as a screenshot), copied with Ctrl+C to the desktop
# clipboard where another X client reads it, hidden by a close request, and shown again by the next
# dictation.
# Usage: dictates_in_own_window.sh <tovi executable> <tovi-fake-service executable>
#        <tovi-close-request executable> <artifact folder>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }

program_home
sign_in
answer=$'| Element | Mass |\n| --- | --- |\n| H | 1.008 |\n\nEnergy $E = mc^2$ and water $\\ce{H2O}$.'
start_fake_service "$2" --answer "$answer"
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
uploads="$(request_count POST /api/voice/asr/v2)"
[ "$uploads" -eq 1 ] || fail "$uploads recognition uploads instead of one"
# The answer in the result window: the page fits the window to its card, well under the 420 px the
# core shows it with, and keeps the bottom edge.
shown_result_window() {   # the result window's id once it is shown (5 s at most), else nothing
  local _
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name '语音结果' 2>/dev/null | head -n 1 | grep . && return 0
    sleep 0.1
  done
}
result="$(shown_result_window)"
[ -n "$result" ] || fail "the result window is not shown"
window_height() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }
for _ in $(seq 1 50); do [ "$(window_height "$result")" -lt 420 ] && break; sleep 0.1; done
[ "$(window_height "$result")" -lt 420 ] || fail "the result window was not fitted to its card"
# The card is drawn once the fit answered and it faded in: until then the shot is black.
mkdir -p "$4"
shot="$4/result-window.png"
for _ in $(seq 1 50); do
  import -window "$result" "$shot" 2>/dev/null && [ "$(convert "$shot" -format '%[fx:mean>0.05]' info:)" = 1 ] && break
  sleep 0.1
done
[ "$(convert "$shot" -format '%[fx:mean>0.05]' info:)" = 1 ] || fail "the result window shows no card (see $shot)"

# Ctrl+C in the result window, which has the focus, puts the answer on the desktop's clipboard.
xdotool key --clearmodifiers ctrl+c
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
for _ in $(seq 1 30); do [ "$(clipboard)" = "$answer" ] && break; sleep 0.1; done
[ "$(clipboard)" = "$answer" ] || fail "the clipboard holds \"$(clipboard)\" instead of the answer"

# A close request hides the window and keeps it: the next dictation's answer shows in it again.
"$3" "$result" || fail "the close request was not sent"
for _ in $(seq 1 30); do xdotool search --onlyvisible --name '语音结果' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '语音结果' >/dev/null && fail "a close request did not hide the result window"
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool keydown "$right_alt"
wait_for "[Frontend] [HotkeyListener] startRecording seq=2" 5
paplay -d voice "$home/speech.wav" &
track $!
sleep 1.5
xdotool keyup "$right_alt"
[ -n "$(shown_result_window)" ] || fail "the second answer did not show"
echo "1 passed, 0 failed"
