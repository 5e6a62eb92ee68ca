#!/usr/bin/env bash
# Builds the C libraries that Debian ships no Windows build of, for the mingw-w64 cross-build: libogg,
# brotli and libsodium, from Debian's own source packages, as static libraries with their
# headers and pkg-config files in <prefix>, nothing else. The cross-build's first configure runs it
# (cmake/windows_libraries.cmake); later ones find the prefix ready.
# Usage: build-windows-libraries.sh <work folder> <prefix>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$1"
prefix="$2"
jobs="$(nproc)"
triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64.cmake"

rm -rf "$work" "$prefix"
mkdir -p "$work/source" "$prefix/include" "$prefix/lib/pkgconfig"
log="$work/build.log"

# Runs a step with its output in the log, shown only when the step fails.
quietly() {
  "$@" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "Failed: $*; the whole output is in $log" >&2
    exit 1
  }
}

# The sources come through a private apt state: the machine's own Debian entries as source entries,
# so nothing of the machine's apt set-up changes. apt checks each downloaded file against the Sources
# index, which the archive's signed Release file vouches for, as it does for binary packages.
fetch_sources() {
  local apt="$work/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache" "$apt/sources.list.d"
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list" 2>/dev/null || true
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/sources.list.d/debian.sources"
  fi
  if ! grep -qs . "$apt/sources.list" "$apt/sources.list.d/debian.sources"; then
    echo "No Debian archive in /etc/apt/sources.list or /etc/apt/sources.list.d/debian.sources" >&2
    exit 1
  fi
  local options=(-qq -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache")
  quietly apt-get "${options[@]}" update
  # From the release itself: the mirror does not carry the security archive's sources.
  local codename packages=()
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  for package in "$@"; do packages+=("$package/$codename"); done
  (cd "$work/source" && quietly apt-get "${options[@]}" source "${packages[@]}")
}

# The one unpacked source tree of a source package.
source_tree() {
  local trees=("$work/source/$1"-*/)
  echo "${trees[0]%/}"
}

build_ogg() {
  quietly cmake -S "$(source_tree libogg)" -B "$work/build/ogg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DINSTALL_DOCS=OFF -DINSTALL_CMAKE_PACKAGE_MODULE=OFF
  quietly cmake --build "$work/build/ogg" --target install -j "$jobs"
}

build_brotli() {
  local source build="$work/build/brotli"
  source="$(source_tree brotli)"
  quietly cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBROTLI_DISABLE_TESTS=ON
  quietly cmake --build "$build" --target brotlienc-static brotlidec-static -j "$jobs"
  cp -r "$source/c/include/brotli" "$prefix/include/"
  for library in brotlicommon brotlidec brotlienc; do
    cp "$build/lib$library-static.a" "$prefix/lib/lib$library.a"
    cp "$build/lib$library.pc" "$prefix/lib/pkgconfig/"
  done
}

# Its own autotools build, which picks the code paths for the target's processor; minimal: the
# signatures and hashes the updater uses, without the rarely used constructions.
build_sodium() {
  local source
  source="$(source_tree libsodium)"
  quietly autoreconf -fi "$source"
  mkdir -p "$work/build/sodium"
  cd "$work/build/sodium"
  quietly "$source/configure" --host="$triple" CC="${CMAKE_C_COMPILER_LAUNCHER:+$CMAKE_C_COMPILER_LAUNCHER }$triple-gcc-posix" \
    --prefix="$prefix" --enable-static --disable-shared --enable-minimal --disable-dependency-tracking --disable-pie
  quietly make -j "$jobs" install
  cd "$root"
  rm -f "$prefix/lib/libsodium.la"
}

fetch_sources libogg brotli libsodium
build_ogg
build_brotli
build_sodium
