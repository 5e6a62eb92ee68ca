#!/usr/bin/env bash
# Where the time goes from launch to the main window's home drawn, signed in, over several launches.
# The main window is pictured every 50 ms as the screen shows it: "first paint" is the first picture
# that shows the page, "home drawn" the first that already equals the one the window holds still on.
# Each launch prints those two, the debug log's milestones and the span of each window's page's
# files; the end prints the medians.
# With a tovi-web-view-cost executable instead, the same for the engine alone: one window, one web
# view on a page of one line of text, with the program's web view settings (the floor).
# With TRACE_FRAMES set to a folder, each launch's pictures and their times are kept there.
# Usage: startup_trace.sh <tovi> <tovi-fake-service> [launches]
#        startup_trace.sh --floor <tovi-web-view-cost> [launches]
set -euo pipefail
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/windows.sh"

floor=""
if [ "$1" = --floor ]; then floor=1; shift; fi
program="$1" service="${2:-}" launches="${3:-5}"
[ -n "$floor" ] && launches="${2:-5}"
main_title='Palvex Tovi - 语音输入'
floor_title='tovi-web-view-cost'

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }

# ms of the log's first line with this text; nothing when there is none.
milestone() { awk -v t="$1" 'index($0, t) { sub(/^\[0*/, ""); sub(/ms\].*/, ""); print ($0 == "" ? 0 : $0); exit }' "$log"; }

# Each window's first and last asset, in ms of the log.
asset_spans() {
  awk '/\[Assets\] .* loaded / { ms = $0; sub(/^\[0*/, "", ms); sub(/ms\].*/, "", ms); ms += 0
      label = $0; sub(/.*\[Assets\] /, "", label); sub(/ .*/, "", label)
      if (!(label in first)) { first[label] = ms; order[++n] = label }
      last[label] = ms; count[label]++ }
    END { for (i = 1; i <= n; i++) { l = order[i]; printf "%s %d-%d (%d files); ", l, first[l], last[l], count[l] } }' "$log"
}

tmp_root="${TMPDIR:-/tmp}"
one_launch() {   # one_launch <n>: adds "<first paint> <home drawn>" to $figures
  TMPDIR="$tmp_root" program_home
  if [ -n "$floor" ]; then
    started=$(date +%s%N)
    "$program" 1 '<!doctype html><body style="font: 16px sans-serif">The engine alone</body>' >"$home/stdout" 2>&1 &
    pid=$!
    track "$pid"
    watch_start_up "$floor_title" "$home/frames"
  else
    sign_in
    start_fake_service "$service"
    started=$(date +%s%N)
    start_program "$program"
    watch_start_up "$main_title" "$home/frames" "[Frontend] [Sync] Hotkey sync OK"
  fi
  echo "${first_paint:-0} ${home_drawn:-0}" >>"$figures"
  local trace=""
  if [ -z "$floor" ]; then
    # The log's first line is written when the windows exist and the program's setup begins.
    trace="; log (ms after its first line, $(( ($(date -d "$(stat -c %w "$log")" +%s%N) - started) / 1000000 )) ms after launch): setup complete $(milestone "[App] Setup complete"), page init $(milestone \
"[Sync] Window init: label=main"), hotkey synced $(milestone "[Frontend] [Sync] Hotkey sync OK"); assets: $(asset_spans)"
  fi
  echo "launch $1: mapped $(head -n 1 "$home/frames/times" | cut -d" " -f2) ms, first paint ${first_paint:-none} ms, home drawn ${home_drawn:-none} ms ($(wc -l <"$home/frames/times") pictures)$trace"
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  [ -z "${TRACE_FRAMES:-}" ] || { mkdir -p "$TRACE_FRAMES" && rm -rf "$TRACE_FRAMES/launch-$1" && cp -r "$home/frames" "$TRACE_FRAMES/launch-$1" && cp "$log" "$TRACE_FRAMES/launch-$1/log" 2>/dev/null; }
  _end_test
  _tracked_pids=()
}

figures="$(mktemp)"
trap 'rm -f "$figures"; _end_test' EXIT
for i in $(seq 1 "$launches"); do one_launch "$i"; done
echo "FIGURE ${floor:+the engine alone: }launch -> first paint median $(cut -d' ' -f1 "$figures" | median) ms," \
  "-> $([ -n "$floor" ] && echo page || echo home) drawn median $(cut -d' ' -f2 "$figures" | median) ms over $launches launches" \
  "(on $(nproc) cores)"
