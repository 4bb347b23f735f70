# The opening movie "tessel_op.mpg": drawn and encoded by the movie program into the data folder.
pkg_check_modules(MOVIE_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
add_executable(tessel-game-movie ${CMAKE_CURRENT_SOURCE_DIR}/movie/movie_main.cpp)
target_link_libraries(tessel-game-movie PRIVATE PkgConfig::CAIRO PkgConfig::FONTCONFIG PkgConfig::MOVIE_FFMPEG)
add_custom_command(
  OUTPUT ${GAME_DATA_DIR}/tessel_op.mpg
  COMMAND tessel-game-movie ${GAME_DATA_DIR}/tessel_op.mpg
  DEPENDS tessel-game-movie
  COMMENT "Drawing and encoding the opening movie tessel_op.mpg"
  VERBATIM)
add_custom_target(game_movie ALL DEPENDS ${GAME_DATA_DIR}/tessel_op.mpg)
