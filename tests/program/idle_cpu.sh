#!/usr/bin/env bash
# The real program left alone: signed in, the main window shown, nothing happening. Prints figures:
# the CPU its process tree (web processes too) used over 30 s, as a share of one core, and each
# thread that woke more than once a second meanwhile, by name and wake-ups per second; once right
# after start-up and once for the 30 s after that.
# Usage: idle_cpu.sh <tovi executable> <tovi-fake-service> [seconds]
set -euo pipefail
program="$1" service="$2" seconds="${3:-30}"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }

source "$(dirname "$0")/lib.sh"
program_home
sign_in
start_fake_service "$service"
start_program "$program"
wait_for "[App] Setup complete" 60
wait_for "[Frontend] [Sync] Hotkey sync OK" 30
sleep 3   # the pages' start-up work settles

# Ticks of CPU used by the whole tree so far.
cpu_ticks() {
  local p total=0
  for p in $(process_tree "$pid"); do
    [ -r /proc/"$p"/stat ] || continue
    total=$(( total + $(sed 's/^.*) //' /proc/"$p"/stat | awk '{print $12 + $13}') ))
  done
  echo "$total"
}
# "<thread id> <process name>/<thread name> <context switches>" for every thread of the tree.
thread_switches() {
  local p t
  for p in $(process_tree "$pid"); do
    for t in /proc/"$p"/task/*; do
      awk -v tid="${t##*/}" -v proc="$(cat /proc/"$p"/comm 2>/dev/null)" '
        /^Name:/ { name = $2 } /ctxt_switches:/ { n += $2 }
        END { if (name != "") printf "%s %s/%s %d\n", tid, proc, name, n }' "$t"/status 2>/dev/null || true
    done
  done
}

hz=$(getconf CLK_TCK)
# One window of <seconds>: the CPU used meanwhile and the threads that woke more than once a second.
idle_window() {   # idle_window <what>
  local before_ticks after_ticks busy
  before_ticks=$(cpu_ticks)
  thread_switches >"$home/switches-before"
  sleep "$seconds"
  after_ticks=$(cpu_ticks)
  thread_switches >"$home/switches-after"
  kill -0 "$pid" 2>/dev/null || fail "the program ended while idle"
  awk -v t=$((after_ticks - before_ticks)) -v hz="$hz" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "FIGURE idle CPU over %d s %s: %.2f %% of one core (goal: at most 0.1 %%)\n", s, what, 100 * t / hz / s }'
  busy=$(awk -v s="$seconds" 'NR == FNR { before[$1] = $3; next }
    ($1 in before) && ($3 - before[$1]) / s > 1 { printf "%s %.1f/s; ", $2, ($3 - before[$1]) / s }' \
    "$home/switches-before" "$home/switches-after")
  echo "FIGURE threads waking more than once a second $1: ${busy:-none}"
}
# The engine goes on settling for a while after the pages have started (its garbage collector's
# timers, its allocator handing pages back): the window after that shows what idling costs all day.
idle_window "right after start-up"
idle_window "from then on"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "1 passed, 0 failed"
