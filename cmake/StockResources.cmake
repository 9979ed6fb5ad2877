# Compiles the stock files of resources/ (signals, templates, help) into a library, so a
# fresh data root can be seeded from any build or install without locating resources/ at
# run time. Each file keeps its path below resources/ as its path below the data root.

# vorn_embed_resources(<target> <resources dir>)
function(vorn_embed_resources target dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
  # Only the folders of the data root are seeded (icons and the like are built into the
  # windows instead); notes and generator scripts beside the data are not data.
  list(FILTER files INCLUDE REGEX "^(data|cal|signal|TABLES|TEMP|help)/")
  list(FILTER files EXCLUDE REGEX "(^|/)(\\.|README)|\\.(md|py)$")
  list(SORT files)
  set(paths)
  foreach(f IN LISTS files)
    list(APPEND paths ${dir}/${f})
  endforeach()
  list(JOIN files "|" joined)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/stock_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DFILES=${joined} -DOUT=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${paths} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding stock files of ${dir}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
