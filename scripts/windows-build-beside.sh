# Sourced by the test script: the Windows cross-build (its libraries too, on a cold machine) runs in
# the background while the test stages leave the processor mostly idle. It runs in the idle
# scheduling class, so the tests' own processes always come first and their waits do not stretch.
#   start_windows_build    configures and builds build-windows in the background
#   finish_windows_build   waits for it; on failure prints its output and fails
_windows_build_pid=""
_windows_build_log="$root/build/windows-cross-build.log"

_windows_build() {
  chrt --idle -p 0 "$BASHPID" >/dev/null
  local started=$SECONDS
  # The Wine dictation test runs the Linux build's fake service and key tool beside the program.
  # The tests are built at -O1, not -O3: two thirds of the compile time for the same code.
  cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DTOVI_LINUX_BUILD="$root/build" >/dev/null
  cmake --build build-windows -j "$jobs"
  printf 'Windows cross-build: %d:%02d in all, beside the tests\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60))
}

_stop_windows_build() {
  [ -n "$_windows_build_pid" ] || return 0
  kill -- "-$_windows_build_pid" 2>/dev/null
  wait "$_windows_build_pid" 2>/dev/null
}

start_windows_build() {
  set -m  # a process group of its own, so that stopping it reaches the compilers too
  _windows_build >"$_windows_build_log" 2>&1 &
  _windows_build_pid=$!
  set +m
  _stop_actions+=(_stop_windows_build)
}

finish_windows_build() {
  local status=0
  wait "$_windows_build_pid" || status=$?
  _windows_build_pid=""
  if [ "$status" -ne 0 ]; then
    cat "$_windows_build_log"
    echo "The Windows cross-build failed (exit status $status)" >&2
    return "$status"
  fi
  tail -n 1 "$_windows_build_log"
}
