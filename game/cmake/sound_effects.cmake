# The sample game's effect clips (made by cmake/sound.cmake) as "SE\..." entries of tessel.arc,
# under the names the game looks up: the two resident interface clips "SE\A1_19288" (registered as
# "click") and "SE\A1_19290" ("focus"), the point overlay's one-shot effects "SE\SYS_Umberの鍵" and
# "SE\SYS_Amberの鍵", and the scenario's effects by their names without extension ("SE\chime").
foreach(effect ${GAME_SOUND_EFFECTS})
  string(REGEX REPLACE "\\.[a-z]+$" "" entry "${effect}")
  if(entry STREQUAL "click")
    set(entry A1_19288)
  elseif(entry STREQUAL "focus")
    set(entry A1_19290)
  endif()
  set(out ${GAME_STAGE_DIR}/arc/SE/${entry})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${GAME_SOUND_DIR}/${effect} ${out}
    DEPENDS ${GAME_SOUND_DIR}/${effect}
    VERBATIM)
  game_stage_entry(arc ${out})
endforeach()
