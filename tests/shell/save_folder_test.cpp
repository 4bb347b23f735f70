// The data folder (beside the program, else the installed prefix's) and the save folder (configured,
// beside the game, or the per-user folder, always for an installed prefix).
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

TEST(SaveFolder, InstalledPrefixWritesNothingIntoThePrefix) {
  test::TempFolder temp;
  ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
  const std::filesystem::path share = temp.path() / "prefix" / "share" / "tessel";
  temp.Write(share / "tessel.scb", "x");
  EXPECT_EQ(ChooseSaveFolder(share, "", true), temp.path() / "data" / "tessel" / "Saves");
  EXPECT_FALSE(std::filesystem::exists(share / "Saves"));
  // A configured folder still wins.
  EXPECT_EQ(ChooseSaveFolder(share, "/somewhere/saves", true), "/somewhere/saves");
  ::unsetenv("XDG_DATA_HOME");
}

TEST(DataFolder, BesideTheProgramElseTheInstalledPrefix) {
  test::TempFolder temp;
  const std::filesystem::path bin = temp.path() / "prefix" / "bin";
  const std::filesystem::path installed = InstalledFolder(bin, "../share/tessel");
  EXPECT_EQ(installed, temp.path() / "prefix" / "share" / "tessel");
  EXPECT_TRUE(InstalledFolder({}, "../share/tessel").empty());
  EXPECT_TRUE(InstalledFolder(bin, "").empty());
  struct Case {
    const char* what;
    std::vector<const char*> files;  // below the temporary folder
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"the build tree: the data beside the program", {"prefix/bin/tessel.scb", "prefix/share/tessel/tessel.scb"}, bin},
      {"an installed prefix", {"prefix/share/tessel/TESSEL.SCB"}, installed},
      {"no data anywhere: reported beside the program", {}, bin},
  };
  for (const Case& c : cases) {
    test::TempFolder files;
    const std::filesystem::path here = files.path() / "prefix" / "bin";
    for (const char* file : c.files) files.Write(file, "x");
    const std::filesystem::path expected = files.path() / c.expected.lexically_relative(temp.path());
    EXPECT_EQ(FirstFolderHolding("tessel.scb", {here, InstalledFolder(here, "../share/tessel")}), expected) << c.what;
  }
  // Whether a data folder is the installed prefix's, however it is spelled.
  temp.Write(installed / "tessel.scb", "x");
  temp.Write(bin / "tessel", "x");
  EXPECT_TRUE(IsInstalledFolder(bin / ".." / "share" / "tessel", installed));
  EXPECT_FALSE(IsInstalledFolder(bin, installed));
  EXPECT_FALSE(IsInstalledFolder(installed, {}));
}

}  // namespace
}  // namespace tessel
