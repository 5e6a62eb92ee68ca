#!/usr/bin/env bash
# Builds the libraries that Debian ships no Windows build of, for the mingw-w64 cross-build, from
# Debian's own source packages: libogg, opus, soxr, brotli, libsodium, libcurl on Windows' own TLS
# (Schannel), and for the tests opusfile and cpp-httplib. Static libraries with their headers and
# pkg-config files in <prefix>, nothing else: no programs, tests, examples or documentation. The cross-build's first configure runs it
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

# The release's archive lacks opus_buildtype.cmake, which only picks a default build type, and its
# CMake build writes the library's ABI version into opus.pc instead of the release's.
build_opus() {
  local source version
  source="$(source_tree opus)"
  touch "$source/opus_buildtype.cmake"
  quietly cmake -S "$source" -B "$work/build/opus" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Git=ON -DOPUS_STACK_PROTECTOR=OFF -DOPUS_INSTALL_CMAKE_CONFIG_MODULE=OFF
  quietly cmake --build "$work/build/opus" --target install -j "$jobs"
  version="$(sed -n 's/^PACKAGE_VERSION="\(.*\)"/\1/p' "$source/package_version")"
  sed -i "s/^Version: .*/Version: $version/" "$prefix/lib/pkgconfig/opus.pc"
}

# Its CMake build writes no pkg-config file for Windows.
build_soxr() {
  local source build="$work/build/soxr"
  source="$(source_tree libsoxr)"
  quietly cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF \
    -DWITH_DEV_TRACE=OFF
  quietly cmake --build "$build" --target soxr -j "$jobs"
  cp "$source/src/soxr.h" "$prefix/include/"
  cp "$build/src/libsoxr.a" "$prefix/lib/"
  cat >"$prefix/lib/pkgconfig/soxr.pc" <<EOF
prefix=$prefix
Name: soxr
Description: High quality, one-dimensional sample-rate conversion library
Version: ${source##*-}
Libs: -L\${prefix}/lib -lsoxr
Cflags: -I\${prefix}/include
EOF
}

# HTTP and HTTPS only, on Schannel with the system's certificate store; no compression, IDN or
# public-suffix list, which the service client does not use. Its pkg-config file lists the
# compiler's own libraries too, the DLL of winpthread among them, which a -static link then has twice.
build_curl() {
  quietly cmake -S "$(source_tree curl)" -B "$work/build/curl" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DPICKY_COMPILER=OFF
  quietly cmake --build "$work/build/curl" --target install -j "$jobs"
  rm -rf "$prefix/bin" "$prefix/lib/cmake"
  sed -i -E '/^Libs/s/ -l(mingw32|gcc|moldname|mingwex|kernel32|pthread)\b//g' "$prefix/lib/pkgconfig/libcurl.pc"
}

# Decodes recordings in the tests: files only, without its HTTP streaming.
build_opusfile() {
  mkdir -p "$work/build/opusfile"
  cd "$work/build/opusfile"
  quietly env PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$(source_tree opusfile)/configure" --host="$triple" \
    CC="${CMAKE_C_COMPILER_LAUNCHER:+$CMAKE_C_COMPILER_LAUNCHER }$triple-gcc-posix" --prefix="$prefix" \
    --enable-static --disable-shared --disable-http --disable-examples --disable-doc --disable-dependency-tracking
  quietly make -j "$jobs" install
  cd "$root"
  rm -f "$prefix"/lib/libopus*.la "$prefix/lib/libopusurl.a" "$prefix/lib/pkgconfig/opusurl.pc"
}

# The fake service of the tests: one header, used whole (Debian's Linux build compiles it into a
# library). Plain HTTP: its TLS needs OpenSSL, which nothing else on Windows uses.
install_httplib() {
  local header
  header="$(source_tree cpp-httplib)/httplib.h"
  cp "$header" "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$prefix
Name: cpp-httplib
Description: A C++ HTTP server and client library
Version: $(sed -n 's/^#define CPPHTTPLIB_VERSION "\(.*\)"/\1/p' "$header")
Libs: -lws2_32
Cflags: -I\${prefix}/include
EOF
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

fetch_sources libogg opus libsoxr curl opusfile cpp-httplib brotli libsodium
build_ogg
build_opus
build_soxr
build_curl
build_opusfile
install_httplib
build_brotli
build_sodium
