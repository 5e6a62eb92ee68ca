#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need. Idempotent: packages already
# present are skipped, so a second run costs one dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config ninja-build
  ccache mold   # a compiler cache shared by every checkout, and a faster linker (cmake/build_speed.cmake)
  # the include-order and format checks
  python3 clang-format-14
  # native core
  libopus-dev libogg-dev libsoxr-dev libcurl4-openssl-dev nlohmann-json3-dev libfmt-dev
  libbrotli-dev libpulse-dev libsodium-dev libssl-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libx11-dev libxcb1-dev libxcb-xfixes0-dev libpng-dev libxi-dev libxtst-dev libxext-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libopusfile-dev openssl
  pulseaudio pulseaudio-utils espeak-ng sox xvfb xauth imagemagick dbus-daemon dbus-bin xclip xdotool
  xterm x11-apps   # applications nobody here wrote, for the program tests: a terminal and an Xaw editor (xedit)
  openbox   # a real window manager for the program tests
  jq curl
  minisign      # real signatures for the updater's tests
  fonts-nanum   # Korean glyphs: the onboarding's language cards in the program tests' captures
  at-spi2-core libatspi2.0-dev
  # web UI tests: Chromium for most page tests; WebKitGTK's WebDriver drives its MiniBrowser (shipped
  # with libwebkit2gtk-4.1-0) for the ones that depend on the program's engine
  chromium webkit2gtk-driver
  # the cross-build for Windows (GoogleTest built from its sources; libsodium's own build from Debian's
  # sources needs autotools) and Wine to run its tests
  g++-mingw-w64-x86-64-posix googletest autoconf automake libtool dpkg-dev wine wine64
  # the UI Automation client interfaces, generated from Wine's interface definitions with widl
  mingw-w64-tools libwine-dev
)
# The machine image brings Node.js 20 with its own npm; Debian's npm would pull Debian's older Node.js in.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
