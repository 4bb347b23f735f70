# Animation files: anims/NAME.bal.txt becomes "DATA\NAME.bal" in tessel.arc (tessel-bal build, cells
# from the art program's PNG files). Start-up loads the message window's cursors from
# "data\クリック.bal"; the scenario player falls back to "DATA\Cursor.bal", which holds the same file.
file(GLOB bal_manifests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/anims/*.bal.txt)
foreach(manifest ${bal_manifests})
  get_filename_component(file_name ${manifest} NAME)
  string(REGEX REPLACE "\\.txt$" "" bal_name "${file_name}")
  set(out ${GAME_STAGE_DIR}/arc/DATA/${bal_name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_STAGE_DIR}/arc/DATA
    COMMAND tessel-bal build ${out} ${manifest} --cells ${GAME_ART_DIR}
    DEPENDS tessel-bal ${manifest} ${GAME_ART_STAMP}
    COMMENT "Animation file ${bal_name}"
    VERBATIM)
  game_stage_entry(arc ${out})
endforeach()

set(cursor_source ${GAME_STAGE_DIR}/arc/DATA/クリック.bal)
set(cursor_copy ${GAME_STAGE_DIR}/arc/DATA/Cursor.bal)
add_custom_command(
  OUTPUT ${cursor_copy}
  COMMAND ${CMAKE_COMMAND} -E copy ${cursor_source} ${cursor_copy}
  DEPENDS ${cursor_source}
  VERBATIM)
game_stage_entry(arc ${cursor_copy})
