// CP932 conversion, case folding and case-insensitive file lookup.
#include "common/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/paths.h"

namespace tessel {
namespace {

TEST(Text, Cp932RoundTrip) {
  const std::string utf8 = "ファイルが見つかりません:ＭＳ ゴシック";
  auto sjis = Utf8ToCp932(utf8);
  ASSERT_TRUE(sjis);
  EXPECT_EQ(static_cast<unsigned char>((*sjis)[0]), 0x83);  // "フ" is 0x83 0x74
  EXPECT_EQ(static_cast<unsigned char>((*sjis)[1]), 0x74);
  EXPECT_EQ(Cp932ToUtf8(*sjis), utf8);
}

TEST(Text, InvalidInputIsRefusedOrReplaced) {
  EXPECT_FALSE(Cp932ToUtf8("\x83"));  // lead byte without its trail byte
  EXPECT_EQ(Cp932ToUtf8Lossy("a\x83"), "a?");
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80"));  // no CP932 form
}

TEST(Text, AsciiCaseFoldingLeavesOtherBytes) {
  EXPECT_TRUE(EqualsIgnoreAsciiCase("Data", "DATA"));
  EXPECT_EQ(AsciiUpper("abc\xE0z"), "ABC\xE0Z");
}

// "表" is 0x95 0x5C: its second byte is part of the character, not a folder separator.
TEST(Paths, Cp932NamesBecomeFileSystemNames) {
  const struct {
    const char* cp932;
    const char* os;
  } cases[] = {
      {"DATA\\Cursor.bal", "DATA/Cursor.bal"},
      {"data\\\x95\x5C\x8E\x86.bmp", "data/\xE8\xA1\xA8\xE7\xB4\x99.bmp"},  // "data\表紙.bmp"
      {"\x95\x5C\\a", "\xE8\xA1\xA8/a"},
      {"\xFF\\a", "\xFF/a"},  // not CP932: the bytes stay, separators still become "/"
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932PathToUtf8(c.cp932), c.os) << c.cp932;
}

TEST(Paths, FindsFilesWhateverTheirCase) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tessel_paths_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Saves");
  std::ofstream(dir / "Saves" / "TSL_X.SAV") << "x";
  EXPECT_EQ(BackslashToSlash("DATA\\Cursor.bal"), "DATA/Cursor.bal");
  auto found = FindFileIgnoreCase(dir, "saves\\tsl_x.sav");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, dir / "Saves" / "TSL_X.SAV");
  EXPECT_FALSE(FindFileIgnoreCase(dir, "saves/missing.sav"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessel
