# Sourced by the program tests: a fresh home for the program, the fake service, and waiting for the
# program's debug log. Everything started through these helpers ends when the test's shell exits.
#   program_home                 a temporary HOME with XDG folders; sets $home and $log (the debug log)
#   sign_in                      a signed-in user whose onboarding is done, in the pages' settings file
#   set_stored_hotkey <json>     the trigger the pages keep in their local storage ({"key", "modifiers"})
#   start_fake_service <exe> <options>...
#                                the fake service (see fake_service_main.cpp); sets $site, and each
#                                request it gets becomes a JSON line of $requests
#   start_program <exe> <args>...  the program against $site (the fake service, else an unused port); sets $pid
#   wait_for <line> <seconds>    waits for a debug-log line; fails if the program ends first
#   wait_for_count <line> <count> <seconds>  waits until the debug log holds the line that many times
#   fail <message>               ends the test with the message and the program's output and log tail
#   track <pid>                  a process the test started, ended when the test ends
#   request_count <method> <path>  how many such requests the fake service got so far
#   use_test_services            scripts/test-services.sh's start_* functions, their services kept in $home
#   dictate <keys> <seconds>     Right Alt held on the display's own keyboard (tovi-test-keys) while the test
#                                microphone speaks $home/speech.wav; sets $released (microseconds)
#   wait_for_sessions <count>    waits until that many dictations have ended
#   reported_actions             the action of each dictation's usage report so far, one a line
#   wait_for_reports <actions>   waits until those are the reported actions (space-separated)
#   hold_user_clipboard          another X client holds "clipboard before" on the clipboard
#   clipboard_back               waits until the clipboard holds "clipboard before" again
#   memory_figures <state> [goal] prints RSS, PSS and dirty private memory of the program's whole process tree
#                                (web processes too)

_tracked_pids=()
track() { _tracked_pids+=("$1"); }
_end_test() {
  local p
  for p in "${_tracked_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${_tracked_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # The services of scripts/test-services.sh, when the test started some.
  if declare -F _stop_services >/dev/null; then _stop_services; fi
  # A web process can still be writing its storage for a moment after the program has ended.
  [ -z "${home:-}" ] || rm -rf "$home" 2>/dev/null || { sleep 1; rm -rf "$home"; } || true
}
trap _end_test EXIT

program_home() {
  home="$(mktemp -d)"
  export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"   # the sanitizer build: GTK keeps its objects to the end
  mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
  log="$XDG_DATA_HOME/com.tovi.app/logs/tovi-debug.log"
  site="http://127.0.0.1:9"
}

# The pages' settings file keeps a backup of the credentials and the onboarding flag; the pages
# restore the sign-in from it when their own storage is empty, as in a fresh home.
sign_in() {
  mkdir -p "$XDG_DATA_HOME/com.tovi.client"
  cat >"$XDG_DATA_HOME/com.tovi.client/settings.json" <<'JSON'
{"auth_sid": "test-session", "auth_uid": "test-user", "onboarding_completed": true}
JSON
}

# The pages keep their settings as one JSON item of WebKit's local-storage database (values in
# UTF-16); the stored trigger, with the signed-in user, is what the main page syncs at start.
set_stored_hotkey() {
  local folder="$XDG_DATA_HOME/com.tovi.client/webview/localstorage"
  mkdir -p "$folder"
  python3 - "$folder/app_localhost_0.localstorage" "$1" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)")
row = db.execute("SELECT value FROM ItemTable WHERE key = 'tovi-settings-storage'").fetchone()
item = json.loads(row[0].decode("utf-16-le")) if row else {
    "state": {"server": {"apiKey": "test-session", "sid": "test-session", "uid": "test-user"},
              "onboardingCompleted": True},
    "version": 2}
item["state"]["hotkey"] = json.loads(sys.argv[2])
db.execute("INSERT INTO ItemTable VALUES ('tovi-settings-storage', ?)", (json.dumps(item).encode("utf-16-le"),))
db.commit()
PY
}

start_fake_service() {
  local exe="$1"; shift
  requests="$home/requests"
  : >"$requests"
  "$exe" --requests "$requests" "$@" >"$home/service-url" 2>"$home/service-errors" &
  track $!
  local _
  for _ in $(seq 1 50); do [ -s "$home/service-url" ] && break; sleep 0.1; done
  site="$(head -n 1 "$home/service-url")"
  [ -n "$site" ] || fail "the fake service did not start: $(cat "$home/service-errors")"
}

start_program() {
  TOVI_SITE_URL="$site" "$@" >"$home/stdout" 2>&1 &
  pid=$!
  track "$pid"
}

fail() {
  echo "FAIL: $1"
  cat "$home/stdout" 2>/dev/null || true
  [ -f "${log:-}" ] && { echo "--- last lines of the debug log"; tail -n 40 "$log"; }
  [ -s "${requests:-}" ] && { echo "--- requests to the fake service"; tail -n 40 "$requests"; }
  [ -n "${last_screenshot:-}" ] && echo "--- last screenshot: $last_screenshot"
  exit 1
}

wait_for() {   # wait_for <line> <seconds>
  local _
  for _ in $(seq 1 $(( $2 * 10 ))); do
    grep -qF "$1" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
  fail "no \"$1\" within $2 s"
}

wait_for_count() {   # wait_for_count <line> <count> <seconds>
  local _ found
  for _ in $(seq 1 $(( $3 * 10 ))); do
    found=$(grep -cF "$1" "$log" 2>/dev/null) || true
    [ "${found:-0}" -ge "$2" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
  fail "\"$1\" not $2 times within $3 s"
}

request_count() { jq -c --arg m "$1" --arg p "$2" 'select(.method == $m and .path == $p)' "$requests" | wc -l; }

use_test_services() {
  services_root="$home/services"
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/test-services.sh"
  trap _end_test EXIT   # which ends those services too
}

# The process and everything it started.
process_tree() {
  local p="$1" child
  echo "$p"
  for child in $(cat /proc/"$p"/task/*/children 2>/dev/null); do process_tree "$child"; done
}
# PSS shares the libraries' pages among every process that maps them, other programs' too: a
# machine that runs other WebKit programs shows less (and counts more pages as private). Dirty
# private memory (what the processes wrote: heaps, stacks, relocated data) depends on nobody else.
memory_figures() {   # memory_figures <state> [goal]
  local rss=0 pss=0 own=0 count=0 web=0 each="" p r s o
  for p in $(process_tree "$pid"); do
    [ -r /proc/"$p"/smaps_rollup ] || continue
    read -r r s o < <(awk '/^Rss:/ {r=$2} /^Pss:/ {s=$2} /^Private_Dirty:/ {o=$2} END {print r+0, s+0, o+0}' \
      /proc/"$p"/smaps_rollup)
    rss=$((rss + r)); pss=$((pss + s)); own=$((own + o)); count=$((count + 1))
    grep -q '^WebKitWebProces' /proc/"$p"/comm 2>/dev/null && web=$((web + 1))
    each="$each, $(cat /proc/"$p"/comm 2>/dev/null) $((s / 1024))/$((o / 1024))"
  done
  echo "FIGURE process tree $1: $count processes ($web web), RSS $((rss / 1024)) MiB, PSS $((pss / 1024)) MiB," \
    "dirty $((own / 1024)) MiB (PSS/dirty by process:${each#,} MiB)${2:+ ($2)}"
}

dictate() {   # dictate <tovi-test-keys> <seconds held>
  paplay -d voice "$home/speech.wav" &
  local play=$!
  "$1" down Alt_R >/dev/null
  sleep "$2"
  released=$("$1" up Alt_R)
  kill "$play" 2>/dev/null || true
  wait "$play" 2>/dev/null || true
}

sessions_ended() { grep -c "Recording Session End" "$log" || true; }
wait_for_sessions() {   # wait_for_sessions <count>
  local _
  for _ in $(seq 1 200); do [ "$(sessions_ended)" -ge "$1" ] && return 0; sleep 0.05; done
  fail "dictation $1 did not end"
}

reported_actions() {
  jq -r 'select(.path == "/admin/user/event_report" and .body.event_name == "tovi_asr_result")
         | .body.text | fromjson | .action' "$requests"
}
wait_for_reports() {
  local _
  for _ in $(seq 1 200); do [ "$(reported_actions | xargs)" = "$1" ] && return 0; sleep 0.05; done
  fail "the usage reports say \"$(reported_actions | xargs)\", not \"$1\""
}

hold_user_clipboard() {
  printf 'clipboard before' >"$home/clipboard"
  xclip -quiet -selection clipboard -i "$home/clipboard" >/dev/null 2>&1 &
  track $!
}
clipboard_back() {
  local _
  for _ in $(seq 1 60); do
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "clipboard before" ] && return 0
    sleep 0.05
  done
  fail "the clipboard holds \"$(xclip -o -selection clipboard 2>/dev/null)\", not what was there before"
}
