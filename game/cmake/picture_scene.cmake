# The picture scene's animation data. panm/NAME.bal.txt becomes "PAnm\NAME.bal" in tessel.arc
# (tessel-bal build): the scenario's animation overlays load their files from there by NAME.
# fans/NAME.fan.txt, a list of frames ("PNG TICKS" a line, PNG below the art folder), becomes the
# frame animation "DATA\NAME.fan" in tessel.arc (tessel-fan build).
game_manifest_entries(panm/*.bal.txt PAnm tessel-bal --cells)

file(GLOB fan_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fans/*.fan.txt)
foreach(list_file ${fan_lists})
  get_filename_component(file_name ${list_file} NAME)
  string(REGEX REPLACE "\\.txt$" "" fan_name "${file_name}")
  game_list_lines(${list_file} lines)
  set(frames "")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*([^ \t]+)[ \t]+([0-9]+)[ \t]*$")
      message(FATAL_ERROR "${list_file}: expected PNG TICKS: ${line}")
    endif()
    list(APPEND frames "${GAME_ART_DIR}/${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
  endforeach()
  set(out ${GAME_STAGE_DIR}/arc/DATA/${fan_name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_STAGE_DIR}/arc/DATA
    COMMAND tessel-fan build ${out} ${frames}
    DEPENDS tessel-fan ${list_file} ${GAME_ART_STAMP}
    COMMENT "Frame animation ${fan_name}"
    VERBATIM)
  game_stage_entry(arc ${out})
endforeach()
