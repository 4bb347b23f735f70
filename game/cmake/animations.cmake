# Animation files: anims/NAME.bal.txt becomes "DATA\NAME.bal" in tessel.arc (tessel-bal build, cells
# from the art program's PNG files). Start-up loads the message window's cursors from
# "data\クリック.bal"; the scenario player falls back to "DATA\Cursor.bal", which holds the same file.
game_manifest_entries(anims/*.bal.txt DATA tessel-bal --cells)

set(cursor_source ${GAME_STAGE_DIR}/arc/DATA/クリック.bal)
set(cursor_copy ${GAME_STAGE_DIR}/arc/DATA/Cursor.bal)
add_custom_command(
  OUTPUT ${cursor_copy}
  COMMAND ${CMAKE_COMMAND} -E copy ${cursor_source} ${cursor_copy}
  DEPENDS ${cursor_source}
  VERBATIM)
game_stage_entry(arc ${cursor_copy})
