// The save folder: configured, beside the game, or the per-user fallback.
#include "shell/save_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_folder.h"

namespace tessel {
namespace {

TEST(SaveFolder, ConfiguredThenBesideTheGameThenPerUser) {
  test::TempFolder temp;
  ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
  EXPECT_EQ(ChooseSaveFolder(temp.path() / "game", "/somewhere/saves"), "/somewhere/saves");
  EXPECT_EQ(ChooseSaveFolder(temp.path() / "game", ""), temp.path() / "game" / "Saves");
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "game" / "Saves"));
  // "Saves" taken by a file: no file can be created there, whoever runs the game.
  temp.Write("locked/Saves", "x");
  EXPECT_EQ(ChooseSaveFolder(temp.path() / "locked", ""), temp.path() / "data" / "tessel" / "Saves");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DataHome().filename(), "share");
}

}  // namespace
}  // namespace tessel
