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
