// Installation settings: the keys of the game's section, tolerance of odd lines, and where the file is.
#include "platform/install_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_folder.h"

namespace tessel::platform {
namespace {

// Only the section named like "[ Tessel.EXE ]" counts, matched after trimming and without regard
// to case; keys match without regard to case, with spaces trimmed around key and value. Lines
// without "=", ";" comments, empty keys and CRLF endings are passed over.
TEST(InstallSettings, ReadsTheGameSectionOnly) {
  auto s = ParseInstallSettings(
      "\xEF\xBB\xBF[other]\r\n"
      "FOLDER=/wrong\r\n"
      "; comment=ignored\r\n"
      "garbage line\r\n"
      "[ Tessel.EXE ]\r\n"
      "  folder =  /games/tessel  \r\n"
      "=no key\r\n"
      "Save_Folder=/home/me/saves\r\n"
      "SCALE=2\r\n"
      "FOLDER=/second/wins/not\r\n"
      "[next]\r\n"
      "SAVE_FOLDER=/ignored\r\n");
  // The first FOLDER in the section wins over the later one.
  EXPECT_EQ(s.folder, "/games/tessel");
  EXPECT_EQ(s.save_folder, "/home/me/saves");
  EXPECT_EQ(s.scale, 2);
}

TEST(InstallSettings, EmptyFolderDiffersFromAbsentFolder) {
  EXPECT_FALSE(ParseInstallSettings("[tessel.exe]\nSAVE_FOLDER=x\n").folder.has_value());
  // An empty value still makes folder present, while save_folder is a plain string that stays
  // empty when absent.
  auto empty = ParseInstallSettings("[tessel.exe]\nFOLDER=\n");
  ASSERT_TRUE(empty.folder.has_value());
  EXPECT_EQ(*empty.folder, "");
  EXPECT_EQ(empty.save_folder, "");
  // A key outside the section, or before any section, does not count.
  EXPECT_FALSE(ParseInstallSettings("FOLDER=/x\n").folder.has_value());
}

// Only a whole number from 1 to 8, spaces allowed around it, gives a scale; a sign, a suffix, an
// empty value or a value out of range leaves it unset.
TEST(InstallSettings, ScaleIsAWholeFactorFromOneToEight) {
  struct Case {
    const char* value;
    std::optional<int> scale;
  };
  const Case cases[] = {{"1", 1},
                        {"8", 8},
                        {" 3 ", 3},
                        {"0", std::nullopt},
                        {"9", std::nullopt},
                        {"100", std::nullopt},
                        {"two", std::nullopt},
                        {"2x", std::nullopt},
                        {"-2", std::nullopt},
                        {"", std::nullopt}};
  for (const Case& c : cases) {
    auto s = ParseInstallSettings(std::string("[tessel.exe]\nSCALE=") + c.value + "\n");
    EXPECT_EQ(s.scale, c.scale) << "SCALE=" << c.value;
  }
}

// ConfigHome takes XDG_CONFIG_HOME when set and otherwise HOME with ".config"; the settings file
// sits under "brindle/Install.ini" there, and a missing file reads as empty settings.
TEST(InstallSettings, ReadsTheFileUnderTheConfigurationFolder) {
  test::TempFolder temp;
  ::setenv("XDG_CONFIG_HOME", temp.path().c_str(), 1);
  EXPECT_EQ(ConfigHome(), temp.path());
  std::filesystem::path path = InstallSettingsPath(ConfigHome());
  EXPECT_EQ(path, temp.path() / "brindle" / "Install.ini");
  EXPECT_FALSE(ReadInstallSettings(path).folder.has_value());  // no file: the empty settings
  temp.Write("brindle/Install.ini", "[tessel.exe]\nFOLDER=/opt/tessel\n");
  EXPECT_EQ(ReadInstallSettings(path).folder, "/opt/tessel");
  ::unsetenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  // HOME is saved so that it can be restored for later tests.
  std::string saved_home = old_home ? old_home : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(ConfigHome(), std::filesystem::path("/home/someone/.config"));
  ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace tessel::platform
