# For a cross-build: fmt (header-only) and nlohmann-json from the build machine's Debian packages,
# which hold no compiled code for Windows. Their folders are linked into one folder of their own,
# so that no other header of the build machine is ever seen by the cross-compiler.
set(staged "${PROJECT_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${staged}")
foreach(folder fmt nlohmann)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: install libfmt-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${staged}/${folder}" SYMBOLIC)
endforeach()
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE "${staged}")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${staged}")
