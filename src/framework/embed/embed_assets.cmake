# tovi_embed_assets(<target> <folder> [DEPENDS <file>...]): compiles every file under <folder> into
# <target> as a Brotli-compressed table, reachable through tovi::framework::embedded_assets(). The
# folder is read when the table is generated. Without DEPENDS the table follows the folder's files;
# with DEPENDS (a folder another build step writes) it follows those files instead.
function(tovi_embed_assets target folder)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  get_filename_component(folder "${folder}" ABSOLUTE)
  if(E_DEPENDS)
    set(inputs ${E_DEPENDS})
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${folder}/*")
  endif()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_assets.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND tovi_embed_assets_tool "${folder}" "${output}"
    DEPENDS tovi_embed_assets_tool ${inputs}
    COMMENT "Embedding ${folder} into ${target}")
  target_sources(${target} PRIVATE "${output}")
  target_link_libraries(${target} PRIVATE tovi_framework)
endfunction()
