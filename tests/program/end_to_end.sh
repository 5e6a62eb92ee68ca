#!/usr/bin/env bash
# A new user's way through the real program, against the fake site and service, keys only through
# XTest and buttons only through Tab, Enter and Space:
#   1. First run: the onboarding is shown and centred, the main window hidden; the onboarding phase
#      signs in through the browser (the stand-in in browser/), whose second launch hands the link
#      back; then the program ends cleanly on SIGTERM.
#   2. Second run: no onboarding, still signed in; Right Alt held in the main window while the
#      microphone speaks gives the toast, an Ogg Opus upload about as long as the hold, the answer
#      in the result window fitted to it, the voice-settings tip, and the dictation on the home page.
#   3. Third run: still signed in, the dictation still listed; the settings page.
# Every window in each state is captured alone into <artifact folder>/end-to-end/; a capture of one
# colour, a window not mapped when it should be, or a result window left at its configured height
# fails the test. Prints figures: launch -> main window painted, the process tree's memory idle and
# after a dictation, the embedded web UI's size.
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
# Recognition takes a while, so the toast's thinking state can be captured.
start_fake_service "$service" --delay 1500
espeak-ng -w "$home/speech.wav" "Hello world, this is a dictation test." || fail "espeak-ng made no speech"
export PATH="$here/browser:$PATH" TOVI_TEST_BROWSER_LOG="$home/browser" TOVI_TEST_PROGRAM="$program"
settings_file="$XDG_DATA_HOME/com.tovi.client/settings.json"
right_alt=108   # by the keycode: asked for Alt_R, xdotool holds Alt_L too

main_title='Palvex Tovi - 语音输入'
onboarding_title='欢迎使用Palvex Tovi'
result_title='语音结果'
# The cards, untitled, by their sizes.
toast_size='([0-9]{2}|[12][0-9]{2})x[0-9]+' login_prompt_size='340x[0-9]+' feature_tip_size='340x[0-9]+'

wait_for_request() {   # wait_for_request <method> <path> <seconds>
  local _
  for _ in $(seq 1 $(( $3 * 10 ))); do [ "$(request_count "$1" "$2")" -gt 0 ] && return 0; sleep 0.1; done
  fail "no $1 $2 at the fake service within $3 s"
}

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

# The usage events the fake service received with this name; one JSON object a line.
reported_events() { jq -c --arg e "$1" 'select(.path == "/admin/user/event_report" and .body.event_name == $e) | .body' "$requests"; }

# The pages' local storage (WebKit's database and its write-ahead log) holds the dictation's answer.
history_on_disk() {
  grep -qaP 'Budget|B\x00u\x00d\x00g\x00e\x00t' "$XDG_DATA_HOME"/com.tovi.client/webview/localstorage/*.localstorage*
}

# --- the onboarding phase

# Signs in through the browser as the onboarding's sign-in step does. The onboarding window is a
# placeholder for now, so the sign-in starts from the login prompt that Right Alt brings while
# signed out, and its completion is written into the settings file as the onboarding's last step
# does. When the onboarding's screens are built, this walks them instead: step 1's sign-in, the
# moves to step 2 by itself, Confirm, step 3's meter, "Yes"/"Continue" to step 9, captures of each.
onboarding_phase() {   # onboarding_phase <onboarding window id>; sets $login_source
  xdotool windowfocus --sync "$1"
  sleep 0.5   # the page hears the focus
  xdotool keydown "$right_alt"
  wait_for "[Frontend] User not logged in, showing login prompt" 5
  xdotool keyup "$right_alt"
  local prompt
  must_be_shown prompt '' "the login prompt" "$login_prompt_size"
  capture login-prompt "$prompt"
  # The prompt leaves by itself after 5 s. Tab stops at its close button, then at Sign In.
  xdotool windowfocus --sync "$prompt"
  xdotool key Tab Tab Return
  login_source=settings
  wait_for "[Frontend] [Sync] Auth SID: present" 30
  wait_for_request GET /api/my-info 10
  sleep 0.5   # the account section shows the user's name
  local main
  must_be_shown main "$main_title" "the main window"
  capture settings-signed-in "$main"
  onboarding_done_by_program=false
}
finish_onboarding_stand_in() {   # the program has ended
  [ "$onboarding_done_by_program" = true ] && return 0
  local updated
  updated="$(jq '.onboarding_completed = true' "$settings_file")"
  printf '%s\n' "$updated" >"$settings_file"   # in place, keeping the file's mode
}

# --- 1. first run

start_program "$program"
wait_for "[App] Setup complete" 60
must_be_shown onboarding "$onboarding_title" "the onboarding"
must_be_hidden "$main_title" "the main window, over the onboarding"
eval "$(geometry "$onboarding")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
off_x=$(( 2 * X + WIDTH - screen_width )) off_y=$(( 2 * Y + HEIGHT - screen_height ))
(( off_x >= -2 && off_x <= 2 && off_y >= -2 && off_y <= 2 )) ||
  fail "the onboarding is not centred: ${WIDTH}x${HEIGHT} at $X,$Y on ${screen_width}x${screen_height}"
capture onboarding-step-1 "$onboarding"

onboarding_phase "$onboarding"
grep -q '^authorized$' "$home/browser" || fail "the site did not authorise the sign-in: $(cat "$home/browser")"
grep -q '^second launch ended 0$' "$home/browser" ||
  fail "the second launch did not end with status 0: $(cat "$home/browser" "$home/browser.second-launch" 2>/dev/null)"
[ "$(reported_events tovi_login_deeplink | jq -r '.text | fromjson? | .source // empty')" = "$login_source" ] ||
  fail "no tovi_login_deeplink with source $login_source: $(reported_events tovi_login_deeplink)"
stop_program
[ "$(stat -c %a "$settings_file")" = 600 ] || fail "settings.json is $(stat -c %a "$settings_file"), not 600"
[ "$(stat -c %a "$(dirname "$settings_file")")" = 700 ] || fail "the settings folder is not 700"
finish_onboarding_stand_in
[ "$(jq .onboarding_completed "$settings_file")" = true ] || fail "the onboarding is not marked completed"

# --- 2. second run: a dictation in the main window

rm -f "$log"
started=$(date +%s%N)
start_program "$program"
main="" painted="" window_init=""
for _ in $(seq 1 300); do
  [ -z "$window_init" ] && grep -qF "[Sync] Window init: label=main" "$log" 2>/dev/null && window_init=$(date +%s%N)
  [ -z "$main" ] && main="$(shown_window "$main_title" 0)"
  if [ -n "$main" ] && [ -z "$painted" ] && import -window "$main" "$shots/main-first-paint.png" 2>/dev/null && ! one_colour "$shots/main-first-paint.png"; then
    painted=$(date +%s%N)
  fi
  [ -n "$painted" ] && [ -n "$window_init" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  sleep 0.05
done
[ -n "$painted" ] || fail "the main window was not painted within 30 s"
wait_for "[Frontend] [Sync] Auth SID: present" 30
wait_for "[Frontend] [Sync] Hotkey sync OK" 30
must_be_hidden "$onboarding_title" "the onboarding, after it was completed"
capture home-before "$main" "$shots/main-first-paint.png"
echo "FIGURE launch -> main window's first paint (its loader): $(( (painted - started) / 1000000 )) ms;" \
  "-> the page's \"Window init: label=main\": $(( (window_init - started) / 1000000 )) ms;" \
  "-> the home page drawn and still: $(( ($(date +%s%N) - started) / 1000000 )) ms"
memory_figures "idle after start"

xdotool windowfocus --sync "$main"
sleep 0.5   # the page hears the focus
xdotool keydown "$right_alt"
wait_for "[start_recording_core] recorder.start() returned OK" 5
paplay -d voice "$home/speech.wav" &
track $!
held=$(date +%s%N)
must_be_shown toast '' "the toast" "$toast_size"
capture toast-listening "$toast"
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
seconds="$(jq -r 'select(.path == "/api/voice/asr/v2") | .parts[] | select(.seconds) | .seconds' "$requests")"
[ -n "$seconds" ] || fail "the upload holds no Ogg Opus audio"
[ "$(jq 'select(.path == "/api/voice/asr/v2") | .session' "$requests")" = true ] ||
  fail "the upload did not carry the session from the browser sign-in"
awk -v s="$seconds" -v held="$held_ms" 'BEGIN { exit !(s * 1000 > held - 700 && s * 1000 < held + 700) }' ||
  fail "the upload holds $seconds s of audio for a hold of $held_ms ms"
wait_for "========== Recording Session End ==========" 10
# Closed by its Close button, the second stop of Tab after Copy.
xdotool windowfocus --sync "$result"
xdotool key Tab Tab Return
for _ in $(seq 1 30); do [ -z "$(shown_window "$result_title" 0)" ] && break; sleep 0.1; done
must_be_hidden "$result_title" "the result window, after Close"
must_be_shown tip '' "the voice-settings tip" "$feature_tip_size"
capture feature-tip "$tip"
capture home-after "$main"
# Without a compositor, the part of main that the toast, result and tip windows covered is main's
# own to repaint; left unpainted it shows the toolkit's light grey window background.
unpainted="$(convert "$last_screenshot" -gravity south -crop x48+0+0 +repage -fill black +opaque '#f6f5f4' \
  -fill white -opaque '#f6f5f4' -format '%[fx:mean]' info:)"
awk -v f="$unpainted" 'BEGIN { exit !(f < 0.5) }' ||
  fail "the bottom of main is the window background where other windows covered it (home-after.png)"
memory_figures "after a dictation"
stop_program
history_on_disk || fail "the dictation is not in the pages' stored history"

# --- 3. third run: still signed in, history kept

rm -f "$log"
start_program "$program"
must_be_shown main "$main_title" "the main window"
wait_for "[Frontend] [Sync] Auth SID: present" 30
must_be_hidden "$onboarding_title" "the onboarding, after it was completed"
capture home-restarted "$main"
xdotool windowfocus --sync "$main"
# The settings button is the page's first stop of Tab.
xdotool key Tab Return
capture settings "$main" "$shots/home-restarted.png"
stop_program
history_on_disk || fail "the page dropped the dictation from its history"

"$embed_tool" "$web_ui" "$home/assets.cpp" | sed -n 's/^embedded [^:]*: \(.*\)/FIGURE embedded web UI: \1/p'
echo "screenshots in $shots"
echo "1 passed, 0 failed"
