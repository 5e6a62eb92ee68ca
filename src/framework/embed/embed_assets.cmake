# tovi_embed_assets(<target> <folder>): compiles every file under <folder> into <target> as a
# Brotli-compressed table, reachable through tovi::framework::embedded_assets().
function(tovi_embed_assets target folder)
  get_filename_component(folder "${folder}" ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_assets.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND tovi_embed_assets_tool "${folder}" "${output}"
    DEPENDS tovi_embed_assets_tool ${files}
    COMMENT "Embedding ${folder} into ${target}")
  target_sources(${target} PRIVATE "${output}")
  target_link_libraries(${target} PRIVATE tovi_framework)
endfunction()
