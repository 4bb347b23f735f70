# Music and voices of the sample game. The sound program (sound/*.cpp, libvorbisenc) synthesises
# the music tracks and effect clips into build/game/sound, espeak-ng speaks the lines of
# sound/voices.txt and the program encodes them to Ogg Vorbis; tessel-wsm packs the tracks into
# data/tessel.wsm and tessel-vpk the lines into data/tessel.vpk with its index data/tessel.vpk.idx,
# which the scenario compiler reads (tessel-scc --voices). The effects become archive entries in
# cmake/sound_effects.cmake. Included before the scenario and again by the steps' glob (the guard
# makes that a no-op); needs no Cairo.
include_guard(GLOBAL)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
find_program(ESPEAK_NG espeak-ng REQUIRED)

set(GAME_SOUND_DIR ${PROJECT_BINARY_DIR}/game/sound)
set(GAME_VOICE_INDEX ${GAME_DATA_DIR}/tessel.vpk.idx)

file(GLOB sound_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sound/*.cpp)
add_executable(tessel-game-sound ${sound_srcs})
target_link_libraries(tessel-game-sound PRIVATE PkgConfig::VORBISENC)

# ---- music tracks and effect clips: one run of the program makes them all.
set(GAME_SOUND_EFFECTS click.wav focus.wav chime.ogg door.ogg footsteps.ogg SYS_Umberの鍵.wav SYS_Amberの鍵.wav)
set(sound_made ${GAME_SOUND_DIR}/morning.ogg ${GAME_SOUND_DIR}/evening.ogg ${GAME_SOUND_DIR}/waltz.ogg
               ${GAME_SOUND_DIR}/title.ogg)
foreach(effect ${GAME_SOUND_EFFECTS})
  list(APPEND sound_made ${GAME_SOUND_DIR}/${effect})
endforeach()
add_custom_command(
  OUTPUT ${sound_made}
  COMMAND tessel-game-sound make ${GAME_SOUND_DIR}
  DEPENDS tessel-game-sound
  COMMENT "Synthesising the sample game's music and effects"
  VERBATIM)

# Track numbers are what "@music play N" names. Loop points count frames at 22050 Hz: "morning" is
# eight bars of 52920 frames (100 bpm) and loops behind its first bar; "evening" loops whole (four
# bars of 70560 frames, 75 bpm); "waltz" plays once; "title", the title screen's track 26, loops whole
# (twelve bars of 73500 frames, 72 bpm: 40 seconds).
add_custom_command(
  OUTPUT ${GAME_DATA_DIR}/tessel.wsm
  COMMAND tessel-wsm build ${GAME_DATA_DIR}/tessel.wsm 1=${GAME_SOUND_DIR}/morning.ogg@52920:423360
          2=${GAME_SOUND_DIR}/evening.ogg@0:282240 3=${GAME_SOUND_DIR}/waltz.ogg
          26=${GAME_SOUND_DIR}/title.ogg@0:882000
  DEPENDS tessel-wsm ${sound_made}
  COMMENT "Packing tessel.wsm"
  VERBATIM)

# ---- voices: one espeak-ng run and one encoding per line of voices.txt.
set(voice_list ${CMAKE_CURRENT_SOURCE_DIR}/sound/voices.txt)
game_list_lines(${voice_list} voice_lines)
set(voice_clips "")
foreach(line ${voice_lines})
  if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]+(.+)$")
    message(FATAL_ERROR "${voice_list}: expected NAME VOICE PITCH SPEED READING: ${line}")
  endif()
  set(wav ${GAME_SOUND_DIR}/voices/${CMAKE_MATCH_1}.wav)
  set(ogg ${GAME_SOUND_DIR}/voices/${CMAKE_MATCH_1}.ogg)
  add_custom_command(
    OUTPUT ${ogg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_SOUND_DIR}/voices
    COMMAND ${ESPEAK_NG} -v ${CMAKE_MATCH_2} -p ${CMAKE_MATCH_3} -s ${CMAKE_MATCH_4} -w ${wav} ${CMAKE_MATCH_5}
    COMMAND tessel-game-sound encode ${wav} ${ogg}
    DEPENDS tessel-game-sound ${voice_list}
    VERBATIM)
  list(APPEND voice_clips ${ogg})
endforeach()
add_custom_command(
  OUTPUT ${GAME_DATA_DIR}/tessel.vpk ${GAME_VOICE_INDEX}
  COMMAND tessel-vpk build ${GAME_DATA_DIR}/tessel.vpk ${voice_clips}
  DEPENDS tessel-vpk ${voice_clips}
  COMMENT "Packing tessel.vpk"
  VERBATIM)

add_custom_target(game_sound ALL DEPENDS ${GAME_DATA_DIR}/tessel.wsm ${GAME_DATA_DIR}/tessel.vpk ${GAME_VOICE_INDEX})
