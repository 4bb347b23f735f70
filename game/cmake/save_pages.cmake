# The save/load screen's ten page menus, "DATA\ファイルP1.mbf" .. "DATA\ファイルP9.mbf" and
# "DATA\ファイルPA.mbf": one manifest of four slot rows, built once for each page (the pages differ
# only in the slots the runtime draws into them).
set(save_page_manifest ${CMAKE_CURRENT_SOURCE_DIR}/sets/pages/ファイルP.mbf.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${save_page_manifest})
foreach(page 1 2 3 4 5 6 7 8 9 A)
  set(out ${GAME_STAGE_DIR}/arc/DATA/ファイルP${page}.mbf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_STAGE_DIR}/arc/DATA
    COMMAND tessel-mbf build ${out} ${save_page_manifest} --pictures ${GAME_ART_DIR}
    DEPENDS tessel-mbf ${save_page_manifest} ${GAME_ART_STAMP}
    COMMENT "DATA/ファイルP${page}.mbf"
    VERBATIM)
  game_stage_entry(arc ${out})
endforeach()
