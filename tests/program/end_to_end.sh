#!/usr/bin/env bash
# A new user's way through the real program, against the fake site and service, keys only through
# XTest and buttons only through Tab, Enter and Space:
#   1. First run: the onboarding is shown and centred, the main window hidden. Right Alt on its
#      sign-in step brings the login prompt; the step's own button signs in through the browser
#      (the stand-in in browser/), whose second launch hands the link back, and the onboarding moves
#      on by itself; then the microphone test hears the speech, the shortcut test lights Right Alt,
#      and each later screen's button leads to the last, which closes the onboarding and brings the
#      main window forward; the program ends cleanly on SIGTERM.
#   2. Second run: no onboarding, still signed in; Right Alt held in the main window while the
#      microphone speaks gives the toast, an Ogg Opus upload about as long as the hold, the answer
#      in the result window fitted to it, the voice-settings tip while recording, and the dictation on the home page.
#   3. Third run: still signed in, the dictation still listed; the settings and dictionary pages.
# Every window in each state is captured alone into <artifact folder>/end-to-end/; a capture of one
# colour, a window not mapped when it should be, a microphone test whose meter never turns green or a
# result window left at its configured height fails the test. Prints figures: launch -> main window
# painted, the process tree's memory idle, after a dictation and after twenty more, the bytes each
# window's page loaded, the embedded web UI's size.
# Usage: end_to_end.sh <tovi> <tovi-fake-service> <embed tool> <web UI folder> <artifact folder>
set -euo pipefail
program="$1" service="$2" embed_tool="$3" web_ui="$4"
shots="$5/end-to-end"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/windows.sh"
program_home
rm -rf "$shots" && mkdir -p "$shots"
# Recognition takes a while, so the toast's thinking state can be captured. The onboarding's
# shortcut test dictates first; the main window's dictation gets the table.
table=$'Plan for **Friday**:\n\n| Task | Owner |\n| --- | --- |\n| Slides | Ana |\n| Budget | Li |\n\nQuestions by noon.'
# The twenty dictations that follow are answered at once.
start_fake_service "$service" --delay 1500 --answer "The key works." --answer "$table" --delay 0 --answer "$table"
espeak-ng -w "$home/speech.wav" "Hello world, this is a dictation test." || fail "espeak-ng made no speech"
export PATH="$here/browser:$PATH" TOVI_TEST_BROWSER_LOG="$home/browser" TOVI_TEST_PROGRAM="$program"
settings_file="$XDG_DATA_HOME/com.tovi.client/settings.json"
right_alt=108   # by the keycode: asked for Alt_R, xdotool holds Alt_L too
recorder_started="[start_recording_core] recorder.start() returned OK"
session_end="========== Recording Session End =========="

main_title='Palvex Tovi - 语音输入'
onboarding_title='欢迎使用Palvex Tovi'
result_title='语音结果'
# The cards, untitled, by their sizes.
toast_size='280x80' login_prompt_size='340x180' feature_tip_size='340x160'

# Ends the program as the session's end does and checks that it cleaned up and that nothing the
# user must keep secret reached the debug log.
stop_program() {
  kill -TERM "$pid"
  local status=0 secret
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
  grep -qF "[App] Cleanup completed" "$log" || fail "no clean-up on SIGTERM"
  for secret in fake-session-sid-8c41 fake-user-uid-3b77 fake-ticket-secret+51d2; do
    if grep -qF "$secret" "$log"; then fail "the debug log holds \"$secret\""; fi
  done
}

# The last recognition upload the fake service received.
last_upload() { jq -s 'map(select(.path == "/api/voice/asr/v2")) | last' "$requests"; }

# The usage events the fake service received with this name; one JSON object a line.
reported_events() { jq -c --arg e "$1" 'select(.path == "/admin/user/event_report" and .body.event_name == $e) | .body' "$requests"; }

# The pages' local storage (WebKit's database and its write-ahead log) holds the main window's
# dictation: its table's "Budget".
history_on_disk() {
  grep -qaP 'Budget|B\x00u\x00d\x00g\x00e\x00t' "$XDG_DATA_HOME"/com.tovi.client/webview/localstorage/*.localstorage*
}

# Dictations in the main window, each answered in the result window, one after another: what the
# process tree holds after them shows whether memory grows with use.
repeat_dictations() {   # repeat_dictations <count>
  local _ ended started
  for _ in $(seq 1 "$1"); do
    ended=$(grep -cF "$session_end" "$log")
    if [ "$(xdotool getwindowfocus)" != "$main" ]; then
      xdotool windowfocus --sync "$main"
      sleep 0.5   # the page hears the focus
    fi
    started=$(grep -cF "$recorder_started" "$log")
    xdotool keydown "$right_alt"
    wait_for_count "$recorder_started" $((started + 1)) 5
    sleep 0.5   # longer than the shortest recording kept
    xdotool keyup "$right_alt"
    wait_for_count "$session_end" $((ended + 1)) 15
  done
}

# The bytes each window's page loaded in this run, as the program served them. The pages share one
# web process: a file one page loaded is served again to no other (the shared code goes to the
# window that starts first).
loaded_figures() {
  echo "FIGURE bytes served to each window's page:" $(awk '/\[Assets\] .* loaded / {
      label = $0; sub(/.*\[Assets\] /, "", label); sub(/ .*/, "", label)
      bytes = $0; sub(/.*\(/, "", bytes); sub(/ bytes\).*/, "", bytes)
      total[label] += bytes } END { for (l in total) printf "%s %d KB;\n", l, total[l] / 1024 }' "$log" | sort)
}

# --- the onboarding

# Screens bring their parts in up to 0.5 s after they open: until then a capture can hold still
# without them.
capture_step() {   # capture_step <step> [moving]: the step's screen, another than the step before
  sleep 0.5
  "capture${2:+_$2}" "onboarding-step-$1" "$onboarding" "$shots/onboarding-step-$(( $1 - 1 )).png"
}
# The number of pixels of exactly this colour.
colour_pixels() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:; }
green='#0C976A'   # the onboarding's "it works" colour: the meter that heard the user, the key held

# Right Alt while signed out brings the login prompt instead of a recording; it is closed by its
# close button, its first stop of Tab.
login_prompt_on_step_1() {
  xdotool windowfocus --sync "$onboarding"
  sleep 0.5   # the page hears the focus
  xdotool keydown "$right_alt"
  wait_for "[Frontend] User not logged in, showing login prompt" 5
  xdotool keyup "$right_alt"
  local prompt
  must_be_shown prompt '' "the login prompt" "$login_prompt_size"
  capture login-prompt "$prompt"
  xdotool windowfocus --sync "$prompt"
  xdotool key Tab Return
  wait_for "[LoginPrompt] hide_login_prompt()" 5
}

# The step's button, after the header's minimise, maximise and close, opens the browser; its link
# back signs the main window in, and the onboarding, which shares the stored session, moves on.
sign_in_on_step_1() {
  xdotool windowfocus --sync "$onboarding"
  xdotool key Tab Tab Tab Tab Return
  wait_for "[Frontend] [Sync] Auth SID: present" 30
  capture_step 2
  [ "$(jq .onboarding_completed "$settings_file")" = true ] ||
    fail "leaving the sign-in step did not write onboarding_completed into settings.json"
}

# The meter turns green once the microphone test has heard the user, and moves while they speak.
microphone_test() {
  paplay -d voice "$home/speech.wav" &
  track $!
  local _
  for _ in $(seq 1 10); do
    capture_step 3 moving
    [ "$(colour_pixels "$last_screenshot" "$green")" -gt 500 ] && return 0
  done
  fail "the microphone test's meter never turned $green while the speech played"
}

# Right Alt lights its key on the drawn keyboard. Held in the onboarding it also dictates, as
# anywhere: its answer shows in the result window, which the user closes.
shortcut_test() {
  capture_step 4
  [ "$(colour_pixels "$last_screenshot" "$green")" -eq 0 ] || fail "step 4 shows $green before Right Alt is held"
  xdotool key Tab   # Yes, pressed once the key was tried
  xdotool keydown "$right_alt"
  wait_for "[start_recording_core] recorder.start() returned OK" 5
  capture onboarding-step-4 "$onboarding"
  xdotool keyup "$right_alt"
  [ "$(colour_pixels "$last_screenshot" "$green")" -gt 500 ] || fail "Right Alt did not light its key on step 4"
  wait_for "[Pipeline] NonEditable, showing result window" 15
  local result _
  must_be_shown result "$result_title" "the result window of the shortcut test"
  xdotool windowfocus --sync "$result"
  xdotool key Tab Tab Return   # its Close
  for _ in $(seq 1 30); do [ -z "$(shown_window "$result_title" 0)" ] && break; sleep 0.1; done
  must_be_hidden "$result_title" "the result window of the shortcut test, after Close"
  xdotool windowfocus --sync "$onboarding"   # back on Yes
}

# The nine steps. The first Tab after a step opens stops in its screen (the header's buttons come
# before); a try's text box takes the focus, and Shift+Tab leaves it for the button before it.
# Confirm and Yes are pressed with Space, the others with Enter: a button answers both.
walk_onboarding() {
  login_prompt_on_step_1
  sign_in_on_step_1
  xdotool key Tab space   # Confirm
  microphone_test
  xdotool key Tab Tab space   # past the microphone picker, Yes
  shortcut_test
  xdotool key space
  capture_step 5
  xdotool key shift+Tab Return   # Continue
  capture_step 6
  xdotool key Tab Return
  capture_step 7
  xdotool key shift+Tab Return
  capture_step 8
  xdotool key Tab Return
  capture_step 9 moving   # its rows of languages never stop
  xdotool key Tab Return   # completes the onboarding
}

# --- 1. first run

start_program "$program"
wait_for "[App] Setup complete" 60
must_be_shown onboarding "$onboarding_title" "the onboarding"
park_pointer
must_be_hidden "$main_title" "the main window, over the onboarding"
eval "$(geometry "$onboarding")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
off_x=$(( 2 * X + WIDTH - screen_width )) off_y=$(( 2 * Y + HEIGHT - screen_height ))
(( off_x >= -2 && off_x <= 2 && off_y >= -2 && off_y <= 2 )) ||
  fail "the onboarding is not centred: ${WIDTH}x${HEIGHT} at $X,$Y on ${screen_width}x${screen_height}"
capture onboarding-step-1 "$onboarding"

walk_onboarding
wait_for "[App] Onboarding window closed, showing main window" 10
[ -n "$(reported_events tovi_complete_guide | jq 'select(.text | fromjson? | .step == 9)')" ] ||
  fail "no tovi_complete_guide with step 9: $(reported_events tovi_complete_guide)"
must_be_hidden "$onboarding_title" "the onboarding, after its last step"
must_be_shown main "$main_title" "the main window, after the onboarding"
for _ in $(seq 1 30); do [ "$(xdotool getwindowfocus)" = "$main" ] && break; sleep 0.1; done
[ "$(xdotool getwindowfocus)" = "$main" ] || fail "the main window did not take the focus after the onboarding"
capture home-after-onboarding "$main"
grep -q '^authorized$' "$home/browser" || fail "the site did not authorise the sign-in: $(cat "$home/browser")"
grep -q '^second launch ended 0$' "$home/browser" ||
  fail "the second launch did not end with status 0: $(cat "$home/browser" "$home/browser.second-launch" 2>/dev/null)"
[ "$(reported_events tovi_login_deeplink | jq -r '.text | fromjson? | .source // empty')" = onboarding ] ||
  fail "no tovi_login_deeplink with source onboarding: $(reported_events tovi_login_deeplink)"
stop_program
[ "$(stat -c %a "$settings_file")" = 600 ] || fail "settings.json is $(stat -c %a "$settings_file"), not 600"
[ "$(stat -c %a "$(dirname "$settings_file")")" = 700 ] || fail "the settings folder is not 700"
[ "$(jq .onboarding_completed "$settings_file")" = true ] || fail "the onboarding is not marked completed"

# --- 2. second run: a dictation in the main window

rm -f "$log"
started=$(date +%s%N)
start_program "$program"
# The main window is seen only once its page has drawn its first screen: no loader comes before.
watch_start_up "$main_title" "$home/start-up" "[Frontend] [Sync] Hotkey sync OK"
main="$(shown_window "$main_title" 0)"
park_pointer
wait_for "[Frontend] [Sync] Auth SID: present" 30
must_be_hidden "$onboarding_title" "the onboarding, after it was completed"
capture home-before "$main"
echo "FIGURE launch -> main window's first paint (its first screen): $first_paint ms;" \
  "-> the home page drawn and still: $home_drawn ms (goals: first paint 500 ms, home drawn 1000 ms)"
memory_figures "idle after start" "goal: PSS at most 200 MB"

xdotool windowfocus --sync "$main"
sleep 0.5   # the page hears the focus
xdotool keydown "$right_alt"
wait_for "[start_recording_core] recorder.start() returned OK" 5
paplay -d voice "$home/speech.wav" &
track $!
held=$(date +%s%N)
must_be_shown toast '' "the toast" "$toast_size"
capture toast-listening "$toast"
# The voice-settings tip comes half a second into the day's first recording, for 8 s.
must_be_shown tip '' "the voice-settings tip" "$feature_tip_size"
capture feature-tip "$tip"
while [ $(( ($(date +%s%N) - held) / 1000000 )) -lt 2000 ]; do sleep 0.05; done
xdotool keyup "$right_alt"
held_ms=$(( ($(date +%s%N) - held) / 1000000 ))
wait_for "[handle_hotkey_released] Recording stopped: " 5
capture toast-thinking "$toast"
wait_for "[Pipeline] NonEditable, showing result window" 15
must_be_shown result "$result_title" "the result window"
for _ in $(seq 1 50); do eval "$(geometry "$result")"; [ "$HEIGHT" -lt 420 ] && break; sleep 0.1; done
[ "$HEIGHT" -lt 420 ] || fail "the result window was left at its configured height"
capture result "$result"
seconds="$(last_upload | jq -r '.parts[] | select(.seconds) | .seconds')"
[ -n "$seconds" ] || fail "the upload holds no Ogg Opus audio"
[ "$(last_upload | jq .session)" = true ] ||
  fail "the upload did not carry the session from the browser sign-in"
awk -v s="$seconds" -v held="$held_ms" 'BEGIN { exit !(s * 1000 > held - 700 && s * 1000 < held + 700) }' ||
  fail "the upload holds $seconds s of audio for a hold of $held_ms ms"
wait_for "========== Recording Session End ==========" 10
# Closed by its Close button, the second stop of Tab after Copy.
xdotool windowfocus --sync "$result"
xdotool key Tab Tab Return
for _ in $(seq 1 30); do [ -z "$(shown_window "$result_title" 0)" ] && break; sleep 0.1; done
must_be_hidden "$result_title" "the result window, after Close"
capture home-after "$main"
# Without a compositor, the part of main that the toast, result and tip windows covered is main's
# own to repaint; left unpainted it shows the toolkit's light grey window background.
unpainted="$(convert "$last_screenshot" -gravity south -crop x48+0+0 +repage -fill black +opaque '#f6f5f4' \
  -fill white -opaque '#f6f5f4' -format '%[fx:mean]' info:)"
awk -v f="$unpainted" 'BEGIN { exit !(f < 0.5) }' ||
  fail "the bottom of main is the window background where other windows covered it (home-after.png)"
memory_figures "after a dictation"
repeat_dictations 20
memory_figures "after 20 more dictations" "goal: PSS at most 250 MB"
loaded_figures
stop_program
history_on_disk || fail "the dictation is not in the pages' stored history"

# --- 3. third run: still signed in, history kept

rm -f "$log"
start_program "$program"
must_be_shown main "$main_title" "the main window"
park_pointer
wait_for "[Frontend] [Sync] Auth SID: present" 30
must_be_hidden "$onboarding_title" "the onboarding, after it was completed"
capture home-restarted "$main"
xdotool windowfocus --sync "$main"
# The settings button is the page's first stop of Tab.
xdotool key Tab Return
capture settings "$main" "$shots/home-restarted.png"
# Its stops of Tab: back, Sign Out, the two polish levels, smart search, then the dictionary's row.
xdotool key Tab Tab Tab Tab Tab Tab Return
capture dictionary "$main" "$shots/settings.png"
stop_program
history_on_disk || fail "the page dropped the dictation from its history"

"$embed_tool" "$web_ui" "$home/assets.cpp" | sed -n 's/^embedded [^:]*: \(.*\)/FIGURE embedded web UI: \1/p'
echo "screenshots in $shots"
echo "1 passed, 0 failed"
