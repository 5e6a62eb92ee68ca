#!/usr/bin/env bash
# The card windows land exactly where the core puts them, on a bare X display or under a window
# manager (openbox), through one start of the real program, signed in, dictating in its main window
# with Right Alt while the test microphone speaks:
# Each card is let be seen by its page once drawn (and the result window fitted).
#   - the toast while listening: 280 x 80, centred, its top 120 px above the screen's bottom; its
#     pill drawn whole inside it (a capture);
#   - the voice-settings tip: 340 x 160, centred, its top 288 px above the screen's bottom;
#   - five answers of different heights in a row, each closed before the next: the result window
#     520 px wide, centred, fitted to the answer (below 420 px), its bottom 64 px above the screen's.
# Captures go to <artifact folder>/window-geometry-<desktop>/.
# Usage: window_geometry.sh bare|openbox <tovi> <tovi-fake-service> <artifact folder>
set -euo pipefail
desktop="$1" program="$2" service="$3"
shots="$4/window-geometry-$desktop"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
[ -n "${PULSE_SERVER:-}" ] || { echo "SKIPPED: no PulseAudio (scripts/test.sh starts it)"; exit 0; }

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/windows.sh"
program_home
use_test_services
rm -rf "$shots" && mkdir -p "$shots"
if [ "$desktop" = openbox ]; then
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh installs it)"
  unset DISPLAY && start_xvfb   # a display of its own, which the window manager takes over
  start_window_manager
fi
sign_in
answers=("One line." $'Two\n\nparagraphs.' $'- one\n- two\n- three\n- four' \
  $'| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |' $'Six lines:\n\n1. a\n2. b\n3. c\n4. d\n5. e\n6. f')
args=()
for answer in "${answers[@]}"; do args+=(--answer "$answer"); done
start_fake_service "$service" "${args[@]}"
espeak-ng -w "$home/speech.wav" "Hello world, this is a dictation test." || fail "espeak-ng made no speech"
start_program "$program"
must_be_shown main 'Palvex Tovi - 语音输入' "the main window"
park_pointer
wait_for "[Frontend] [Sync] Auth SID: present" 30
wait_for "[Frontend] [Sync] Hotkey sync OK" 30
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
right_alt=108   # by the keycode: asked for Alt_R, xdotool holds Alt_L too

# must_be_at <id> <what> <width> <height> <distance of its top above the screen's bottom>
must_be_at() {
  local want="$3x$4 at $(( (screen_width - $3) / 2 )),$(( screen_height - $5 ))" have _
  for _ in $(seq 1 50); do
    eval "$(geometry "$1")"
    have="${WIDTH}x$HEIGHT at $X,$Y"
    [ "$have" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$2 is $have, not $want"
}

# A card comes up held (mapped, shaped to a pixel) and its page lets it be seen once drawn: the
# shape goes within 6 s, before the program would let it go on its own (8 s).
must_be_seen() {   # must_be_seen <id> <what>
  local _
  for _ in $(seq 1 60); do
    xwininfo -id "$1" -shape 2>/dev/null | grep -q 'No window shape defined' && return 0
    sleep 0.1
  done
  fail "$2 was never let be seen by its page"
}

# The pill is drawn whole: the capture's outer rows and columns are the page's background, and
# its drawn part reaches into every quarter of the window.
pill_whole() {
  local capture="$1" size inner
  size="$(convert "$capture" -format '%wx%h' info:)"
  convert "$capture" -bordercolor black -border 0 -trim -format '%wx%h%O' info: >"$home/trim"
  inner="$(cat "$home/trim")"
  [[ "$inner" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no pill in $capture ($inner)"
  local w="${BASH_REMATCH[1]}" h="${BASH_REMATCH[2]}" x="${BASH_REMATCH[3]}" y="${BASH_REMATCH[4]}"
  (( x > 0 && y > 0 && x + w < ${size%x*} && y + h < ${size#*x} )) ||
    fail "the pill is cut by its window's edge: ${w}x$h at $x,$y in $size ($capture)"
  (( w > ${size%x*} / 3 && h > ${size#*x} / 3 )) || fail "the pill is only ${w}x$h of $size ($capture)"
}

results_shown() { grep -c "\[Pipeline\] NonEditable, showing result window" "$log" || true; }
sessions_ended() { grep -c "Recording Session End" "$log" || true; }

previous_height=""
for i in "${!answers[@]}"; do
  n=$(( i + 1 ))
  xdotool windowfocus --sync "$main"
  sleep 0.5   # the page hears the focus
  paplay -d voice "$home/speech.wav" &
  track $!
  xdotool keydown "$right_alt"
  wait_for "[start_recording_core] recorder.start() returned OK" 5
  if [ "$n" -eq 1 ]; then
    must_be_shown toast '' "the toast" '280x80'
    must_be_at "$toast" "the toast" 280 80 120
    must_be_seen "$toast" "the toast"
    capture_moving toast-listening "$toast"
    pill_whole "$last_screenshot"
    must_be_shown tip '' "the voice-settings tip" '340x160'
    must_be_at "$tip" "the voice-settings tip" 340 160 288
    must_be_seen "$tip" "the voice-settings tip"
    capture feature-tip "$tip"
  fi
  sleep 1
  xdotool keyup "$right_alt"
  for _ in $(seq 1 150); do [ "$(results_shown)" -ge "$n" ] && break; sleep 0.1; done
  [ "$(results_shown)" -ge "$n" ] || fail "answer $n did not reach the result window"
  must_be_shown result '语音结果' "the result window of answer $n"
  must_be_seen "$result" "the result window of answer $n"
  for _ in $(seq 1 50); do eval "$(geometry "$result")"; [ "$HEIGHT" -lt 420 ] && break; sleep 0.1; done
  must_be_at "$result" "the result window of answer $n" 520 "$HEIGHT" $(( HEIGHT + 64 ))
  [ "$HEIGHT" != "$previous_height" ] || fail "answers $i and $n are both $HEIGHT px high"
  previous_height="$HEIGHT"
  capture "result-$n" "$result"
  # Closed by its Close button, the second stop of Tab after Copy.
  xdotool windowfocus --sync "$result"
  xdotool key Tab Tab Return
  for _ in $(seq 1 30); do [ -z "$(shown_window '语音结果' 0)" ] && break; sleep 0.1; done
  must_be_hidden '语音结果' "the result window of answer $n, after Close"
  for _ in $(seq 1 100); do [ "$(sessions_ended)" -ge "$n" ] && break; sleep 0.1; done
  [ "$(sessions_ended)" -ge "$n" ] || fail "dictation $n did not end"
done
echo "screenshots in $shots"
echo "1 passed, 0 failed"
