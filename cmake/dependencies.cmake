# Every library the project links, found once here so modules only name the imported targets.
# On Linux every library is required. A cross-build for Windows finds only what has a build for
# Windows: the modules whose libraries are missing are left out (src/CMakeLists.txt).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(TOVI_LINUX_HOST ON)
  set(required REQUIRED)
else()
  set(TOVI_LINUX_HOST OFF)
  set(required)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
if(TOVI_LINUX_HOST)
  find_package(fmt REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/host_headers.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_libraries.cmake)
endif()
# Audio: encoding, resampling; libopusfile only decodes recordings back in tests.
pkg_check_modules(OPUS ${required} IMPORTED_TARGET opus)
pkg_check_modules(OGG ${required} IMPORTED_TARGET ogg)
pkg_check_modules(SOXR ${required} IMPORTED_TARGET soxr)
pkg_check_modules(OPUSFILE ${required} IMPORTED_TARGET opusfile)
if(TARGET PkgConfig::OPUSFILE AND NOT TOVI_LINUX_HOST)
  # Static: it needs the libraries its pkg-config file names only as private, after it on the line.
  target_link_libraries(PkgConfig::OPUSFILE INTERFACE ${OPUS_LINK_LIBRARIES} ${OGG_LINK_LIBRARIES})
endif()
find_package(benchmark ${required})
# The framework: embedded assets. The static libraries of a cross-build also need their common part.
if(TOVI_LINUX_HOST)
  pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
else()
  pkg_check_modules(BROTLI IMPORTED_TARGET libbrotlienc libbrotlidec libbrotlicommon)
endif()
# The updater's signature check.
pkg_check_modules(SODIUM ${required} IMPORTED_TARGET libsodium)
if(TARGET PkgConfig::SODIUM AND NOT TOVI_LINUX_HOST)
  # The static library's declarations, not those of a DLL.
  set_property(TARGET PkgConfig::SODIUM APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)
endif()
# The service client (and, for tests only, the fake service; over TLS on Linux only, where it has OpenSSL).
pkg_check_modules(CURL ${required} IMPORTED_TARGET libcurl)
if(TARGET PkgConfig::CURL AND NOT TOVI_LINUX_HOST)
  set_property(TARGET PkgConfig::CURL APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)
endif()
if(TOVI_LINUX_HOST)
  find_package(OpenSSL REQUIRED)
endif()
pkg_check_modules(HTTPLIB ${required} IMPORTED_TARGET cpp-httplib)
# The Linux desktop: PulseAudio, the GTK/WebKitGTK host and its tray, X11.
if(TOVI_LINUX_HOST)
  pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-simple)
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
  pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET xext)   # the shape extension, in the host's tests
  pkg_check_modules(XCB_CLIPBOARD REQUIRED IMPORTED_TARGET xcb xcb-xfixes)
  pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
endif()
