#!/usr/bin/env bash
# The engine's own memory: PSS and private memory of each process for one and for six web views on
# an empty page, all views in one web process, with the program's web view settings. What the
# program holds beyond these figures is its pages' (compare the end-to-end test's idle figure).
# Usage: web_view_cost.sh <tovi-web-view-cost>
set -euo pipefail
tool="$1"
[ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no DISPLAY (scripts/test.sh starts Xvfb)"; exit 0; }
source "$(dirname "$0")/lib.sh"
program_home

for count in 1 6; do
  "$tool" "$count" >"$home/out" 2>"$home/errors" &
  pid=$!
  track "$pid"
  for _ in $(seq 1 300); do grep -q '^ready$' "$home/out" && break; kill -0 "$pid" || fail "$(cat "$home/errors")"; sleep 0.1; done
  grep -q '^ready$' "$home/out" || fail "the empty pages did not load within 30 s"
  sleep 3   # the pages' first drawing and the engine's start-up work settle
  memory_figures "with $count web view(s) on an empty page"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
echo "1 passed, 0 failed"
