# Every library the project links, found once here so modules only name the imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
# Audio: encoding, resampling, PulseAudio; libopusfile only decodes recordings back in tests.
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse libpulse-simple)
pkg_check_modules(OPUSFILE REQUIRED IMPORTED_TARGET opusfile)
find_package(benchmark REQUIRED)
# The framework: embedded assets, the GTK/WebKitGTK host and its tray.
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XCB_CLIPBOARD REQUIRED IMPORTED_TARGET xcb xcb-xfixes)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# The updater's signature check.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# The service client (and, for tests only, the fake service).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
