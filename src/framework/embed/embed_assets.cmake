# tovi_embed_assets(<target> <folder> [DEPENDS <file>...]): compiles every file under <folder> into
# <target> as a Brotli-compressed table, reachable through tovi::framework::embedded_assets(). The
# folder is read when the table is generated. Without DEPENDS the table follows the folder's files;
# with DEPENDS (a folder another build step writes) it follows those files instead.
# The tool that writes the table runs during the build, so it is built for the build machine.
if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  ExternalProject_Add(tovi_embed_assets_host_tool
    SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}"
    BINARY_DIR "${PROJECT_BINARY_DIR}/embed-assets-tool"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${PROJECT_BINARY_DIR}/embed-assets-tool/tovi_embed_assets_tool")
else()
  add_executable(tovi_embed_assets_tool ${CMAKE_CURRENT_LIST_DIR}/embed_assets.cpp)
  target_link_libraries(tovi_embed_assets_tool PRIVATE fmt::fmt PkgConfig::BROTLI)
endif()

function(tovi_embed_assets target folder)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  get_filename_component(folder "${folder}" ABSOLUTE)
  if(E_DEPENDS)
    set(inputs ${E_DEPENDS})
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(tool "${PROJECT_BINARY_DIR}/embed-assets-tool/tovi_embed_assets_tool")
    set(tool_depends "${tool}" tovi_embed_assets_host_tool)
  else()
    set(tool tovi_embed_assets_tool)
    set(tool_depends tovi_embed_assets_tool)
  endif()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_assets.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${tool} "${folder}" "${output}"
    DEPENDS ${tool_depends} ${inputs}
    COMMENT "Embedding ${folder} into ${target}")
  target_sources(${target} PRIVATE "${output}")
  target_link_libraries(${target} PRIVATE tovi_framework)
endfunction()
