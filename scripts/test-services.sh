# Sourced by the test and run scripts: starts the services the tests need, each private to this
# checkout, and stops them when the calling shell exits.
#   start_pulseaudio   a PulseAudio daemon with a virtual microphone ("mic", fed through the sink "voice")
#                      and a default output "speakers"; exports PULSE_SERVER and TOVI_PULSE_RUNTIME
#   start_xvfb         a virtual X display; exports DISPLAY
#   start_accessibility_bus
#                      a session D-Bus with the desktop's accessibility bus on it, which applications
#                      join and whose tree the program reads; exports DBUS_SESSION_BUS_ADDRESS
#   start_window_manager
#                      openbox on the display, for tests under a real window manager
#   start_wine         a private Wine prefix with its server kept running, for the Windows test
#                      executables (on the Xvfb display: start_xvfb first); exports WINEPREFIX
# Each is idempotent within one shell.

services_root="${services_root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/services}"
_stop_actions=()

_stop_services() {
  local action
  for action in "${_stop_actions[@]}"; do eval "$action" || true; done
}
trap _stop_services EXIT

start_pulseaudio() {
  [ -n "${TOVI_PULSE_RUNTIME:-}" ] && return 0
  local runtime="$services_root/pulse"
  rm -rf "$runtime" && mkdir -p "$runtime/xdg" && chmod 700 "$runtime/xdg"
  PULSE_RUNTIME_PATH="$runtime" XDG_RUNTIME_DIR="$runtime/xdg" HOME="$runtime" \
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --use-pid-file=yes \
      --log-target=file:"$runtime/pulseaudio.log" \
      --load="module-native-protocol-unix socket=$runtime/native" \
      --load="module-null-sink sink_name=speakers" \
      --load="module-null-sink sink_name=voice" \
      --load="module-remap-source source_name=mic master=voice.monitor" \
      --load=module-always-sink 2>/dev/null
  export PULSE_SERVER="unix:$runtime/native" TOVI_PULSE_RUNTIME="$runtime"
  local tries=0
  until pactl info >/dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && { echo "PulseAudio did not start" >&2; cat "$runtime/pulseaudio.log" >&2; return 1; }
    sleep 0.1
  done
  pactl set-default-source mic && pactl set-default-sink speakers
  _stop_actions+=("kill \$(cat '$runtime/pid') 2>/dev/null")
}

start_xvfb() {
  [ -n "${DISPLAY:-}" ] && return 0
  local display_number=99
  while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
  done
  Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp >"$services_root/xvfb.log" 2>&1 &
  local pid=$!
  _stop_actions+=("kill $pid 2>/dev/null")
  export DISPLAY=":$display_number"
  local tries=0
  until [ -e "/tmp/.X11-unix/X$display_number" ]; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.1
  done
}

start_accessibility_bus() {
  [ -n "${TOVI_SESSION_BUS:-}" ] && return 0
  local bus="$services_root/session-bus"
  rm -f "$bus"
  dbus-daemon --session --address="unix:path=$bus" --nofork --nopidfile >"$services_root/session-bus.log" 2>&1 &
  _stop_actions+=("kill $! 2>/dev/null")
  local tries=0
  until [ -S "$bus" ]; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && { echo "the session bus did not start" >&2; return 1; }
    sleep 0.1
  done
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus" TOVI_SESSION_BUS="$bus"
  /usr/libexec/at-spi-bus-launcher --a11y=1 >"$services_root/accessibility-bus.log" 2>&1 &
  _stop_actions+=("kill $! 2>/dev/null")
  tries=0
  until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && { echo "the accessibility bus did not start" >&2; cat "$services_root/accessibility-bus.log" >&2; return 1; }
    sleep 0.1
  done
}

start_wine() {
  [ -n "${TOVI_WINE_PREFIX:-}" ] && return 0
  local prefix="$services_root/wine"
  rm -rf "$prefix" && mkdir -p "$prefix"
  # No Mono or Gecko install prompts, no debug chatter; the server stays up between test executables.
  export WINEPREFIX="$prefix" WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all TOVI_WINE_PREFIX="$prefix"
  wineserver --persistent
  _stop_actions+=("WINEPREFIX='$prefix' wineserver --kill 2>/dev/null")
  wineboot --init >"$services_root/wine.log" 2>&1
}

mkdir -p "$services_root"

# openbox on the current display, once it has taken the display over (it names itself on the root
# window); exports TOVI_WINDOW_MANAGER.
start_window_manager() {
  [ -n "${TOVI_WINDOW_MANAGER:-}" ] && return 0
  openbox --sm-disable >"$services_root/openbox.log" 2>&1 &
  _stop_actions+=("kill $! 2>/dev/null")
  local tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1)); [ $tries -gt 50 ] && { echo "openbox did not start" >&2; cat "$services_root/openbox.log" >&2; return 1; }
    sleep 0.1
  done
  export TOVI_WINDOW_MANAGER=openbox
}
