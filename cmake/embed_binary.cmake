# tovi_embed_binary(<target> <file> <symbol> <namespace>): compiles the bytes of <file> into <target> as
#   extern std::array<std::uint8_t, N> const <namespace>::<symbol>;
#   std::span<std::uint8_t const> <namespace>::<symbol>_bytes();
function(tovi_embed_binary target file symbol namespace)
  get_filename_component(file "${file}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${symbol}.cpp")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DSYMBOL=${symbol} -DNAMESPACE=${namespace}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_binary_generate.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/embed_binary_generate.cmake")
  target_sources(${target} PRIVATE "${output}")
endfunction()
