# The web UI (ui/): `npm ci` when the lock file changes, then `vite build` into ui/dist whenever its
# sources change. TOVI_WEB_UI_BUILT names the stamp that the embedding of ui/dist depends on.
option(TOVI_WEB_UI "Build the web UI into the program (needs Node.js and npm); OFF embeds an empty page" ON)
option(TOVI_WEB_UI_PREBUILT "Embed ui/dist as another build of this checkout left it, without building it again" OFF)
if(NOT TOVI_WEB_UI)
  return()
endif()
if(TOVI_WEB_UI_PREBUILT)
  # vite rewrites index.html on every build, so the embedding follows the other build's.
  set(TOVI_WEB_UI_BUILT "${PROJECT_SOURCE_DIR}/ui/dist/index.html")
  if(NOT EXISTS "${TOVI_WEB_UI_BUILT}")
    message(FATAL_ERROR "TOVI_WEB_UI_PREBUILT: ui/dist is not built; build the web UI in another build folder first")
  endif()
  return()
endif()

find_program(TOVI_NPM npm REQUIRED)
find_program(TOVI_NODE node REQUIRED)
set(ui "${PROJECT_SOURCE_DIR}/ui")

# npm rewrites node_modules/.package-lock.json on every install: it stands for node_modules.
set(installed "${ui}/node_modules/.package-lock.json")
add_custom_command(OUTPUT "${installed}"
  COMMAND "${TOVI_NPM}" ci --no-audit --no-fund --loglevel=error
  DEPENDS "${ui}/package-lock.json" "${ui}/package.json"
  WORKING_DIRECTORY "${ui}"
  COMMENT "npm ci: the web UI's locked dependencies")

file(GLOB_RECURSE ui_sources CONFIGURE_DEPENDS "${ui}/src/*")
list(FILTER ui_sources EXCLUDE REGEX "\\.test\\.tsx?$")
# Shipped inside the bundle, so no secret; the UI build refuses anything but 16 ASCII characters.
set(TOVI_AUTH_PAYLOAD_KEY "" CACHE STRING "The sign-in payload's AES key; empty: the UI build's default")
set(TOVI_WEB_UI_BUILT "${PROJECT_BINARY_DIR}/web_ui_built.stamp")
add_custom_command(OUTPUT "${TOVI_WEB_UI_BUILT}"
  COMMAND "${CMAKE_COMMAND}" -E env "TOVI_SITE_BASE_URL=${TOVI_SITE_BASE_URL}" "TOVI_AUTH_PAYLOAD_KEY=${TOVI_AUTH_PAYLOAD_KEY}"
          "${TOVI_NODE}" node_modules/vite/bin/vite.js build --logLevel warn
  COMMAND "${CMAKE_COMMAND}" -E touch "${TOVI_WEB_UI_BUILT}"
  DEPENDS "${installed}" ${ui_sources} "${ui}/index.html" "${ui}/vite.config.ts" "${ui}/tsconfig.json"
  WORKING_DIRECTORY "${ui}"
  COMMENT "vite build: the web UI into ui/dist")
add_custom_target(tovi_web_ui_bundle DEPENDS "${TOVI_WEB_UI_BUILT}")
