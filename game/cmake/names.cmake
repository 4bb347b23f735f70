# The speakers' name pictures: the picture set "NAMES.mbf" at the top of tessel.arc (not under
# DATA\, so that the scenario's @set.load "NAMES.mbf" gives it the key "NAMES" the message window
# looks for).
set(names_manifest ${CMAKE_CURRENT_SOURCE_DIR}/names/NAMES.mbf.txt)
set(names_out ${GAME_STAGE_DIR}/arc/NAMES.mbf)
add_custom_command(
  OUTPUT ${names_out}
  COMMAND tessel-mbf build ${names_out} ${names_manifest} --pictures ${GAME_ART_DIR}
  DEPENDS tessel-mbf ${names_manifest} ${GAME_ART_STAMP}
  COMMENT "Picture set NAMES.mbf"
  VERBATIM)
game_stage_entry(arc ${names_out})
