#!/usr/bin/env bash
# Dictations into applications where Ctrl+V is not paste, in the real program signed in against the
# fake service, Right Alt held on the display's own keyboard while the test microphone speaks:
#   1. xterm running a script that reads lines, a word on its screen selected with the mouse: the
#      word goes to the service as the selection (xterm's primary selection), the script gets no
#      interrupt, the words show in the result window ("popup"), and the next line the user types
#      reaches the script as typed (a Ctrl+V would have armed the terminal's literal-next).
#   2. xterm running a command in the foreground: the command lives on, the words show ("popup").
#   3. xedit (Ctrl+V is its next page): nothing reads the clipboard, so the paste is a failure: the
#      words show in the result window and the report says "error".
# After each, the clipboard another client held is back.
# Usage: dictates_where_ctrl_v_is_not_paste.sh <tovi> <tovi-fake-service> <tovi-test-keys>
set -euo pipefail
program="$1" service="$2" keys="$3"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }
command -v xterm >/dev/null && command -v xedit >/dev/null || { echo "SKIPPED: no xterm or xedit"; exit 0; }

source "$(dirname "$0")/lib.sh"
program_home
use_test_services
sign_in
start_fake_service "$service" --answer "one two" --answer "six ten" --answer "red sky"
start_program "$program"
wait_for "[App] Setup complete" 60
wait_for "[HookWindows] Keyboard hook installed successfully" 30
wait_for "[Frontend] [Sync] Hotkey sync OK" 30
espeak-ng -w "$home/speech.wav" "hello world, this is the test microphone speaking"
hold_user_clipboard

# focus <window name>: the named window gets the keyboard focus (no window manager here). It is
# looked for once mapped: a window that exists but is not yet viewable cannot take the focus.
focus() {
  local window
  window=$(xdotool search --sync --onlyvisible --limit 1 --name "^$1\$")
  xdotool windowfocus --sync "$window"
}
wait_for_file_line() {   # wait_for_file_line <file> <line>
  local _
  for _ in $(seq 1 100); do grep -qxF "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  fail "no \"$2\" in $1: $(cat "$1" 2>/dev/null)"
}
# Each answer has 7 characters.
results_shown() { grep -c "\[Result\] Showing 7 chars (error: false)" "$log" || true; }

# 1. A script reading lines.
cat >"$home/reader.sh" <<SCRIPT
trap 'echo interrupted >>"$home/reader"' INT
echo pick
echo ready >>"$home/reader"
while IFS= read -r line; do printf 'line: %s\n' "\$line" >>"$home/reader"; done
SCRIPT
xterm -T reader -e sh "$home/reader.sh" 2>/dev/null &
track $!
wait_for_file_line "$home/reader" ready
focus reader
xdotool mousemove --window "$(xdotool search --onlyvisible --limit 1 --name '^reader$')" 10 8 click --repeat 2 1
[ "$(xclip -o -selection primary 2>/dev/null)" = pick ] || fail "no word selected in xterm"
dictate "$keys" 1.5
wait_for_sessions 1
wait_for_reports "popup"
selected=$(jq -s 'map(select(.path == "/api/voice/asr/v2")) | last | .parts[] | select(.name == "selectedText") | .bytes' "$requests")
[ "$selected" = 4 ] || fail "the upload carried a selection of $selected bytes, not the word selected in xterm"
[ "$(results_shown)" -eq 1 ] || fail "the words were not shown in the result window"
clipboard_back
focus reader
xdotool type "after"
xdotool key Return
wait_for_file_line "$home/reader" "line: after"
if grep -q interrupted "$home/reader"; then fail "the script in xterm was interrupted"; fi

# 2. A command running in the foreground.
xterm -T sleeper -e sleep 300 2>/dev/null &
sleeper_terminal=$!
track $sleeper_terminal
focus sleeper
sleeper=$(pgrep -P "$sleeper_terminal" -x sleep)
dictate "$keys" 1
wait_for_sessions 2
wait_for_reports "popup popup"
clipboard_back
kill -0 "$sleeper" 2>/dev/null || fail "the command running in xterm ended"

# 3. xedit.
xedit "$home/notes" 2>/dev/null &
track $!
focus xedit
dictate "$keys" 1
wait_for_sessions 3
wait_for_reports "popup popup error"
[ "$(results_shown)" -eq 3 ] || fail "the words of the failed paste were not shown in the result window"
grep -qF "[Paste] Step 6d: nothing read the clipboard" "$log" || fail "no failed paste in the log"
clipboard_back

[ "$(request_count POST /api/voice/asr/v2)" -eq 3 ] || fail "$(request_count POST /api/voice/asr/v2) uploads, not 3"
echo "1 passed, 0 failed"
