// The heroine's name placeholders in the scenario's texts.
#include "screens/name_placeholders.h"

#include <gtest/gtest.h>

#include "common/text.h"

namespace tessel {
namespace {

std::string Sj(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

struct ExpandCase {
  const char* name;
  std::string text;
  size_t capacity;
  bool expanded;
  std::string expected;
};

TEST(NamePlaceholders, FirstSurnameThenFirstGivenNameWithinTheCapacity) {
  const std::string surname = Sj("早乙女");
  const std::string given = Sj("花子");
  // "堰盗ｩ％" holds the bytes of "％姓％" from the second byte of "堰" on.
  const std::string straddling = Sj("堰盗ｩ％");
  const ExpandCase cases[] = {
      {"none", Sj("こんにちは"), 253, false, Sj("こんにちは")},
      {"both, surname first", Sj("％名％・％姓％"), 253, true, Sj("花子・早乙女")},
      {"only the first of each", Sj("％姓％％姓％％名％％名％"), 253, true, Sj("早乙女％姓％花子％名％")},
      {"only the given name", Sj("「％名％」"), 253, true, Sj("「花子」")},
      {"not inside a character", straddling, 253, false, straddling},
      {"cut when full", Sj("あ％姓％"), 7, true, Sj("あ早乙")},  // 6 bytes and the NUL
      {"never half a character", Sj("あ％姓％"), 6, true, Sj("あ早")},
      {"no room at all", Sj("％姓％"), 1, true, ""},
  };
  for (const ExpandCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ExpandNamePlaceholders(text, surname, given, c.capacity), c.expanded) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_LT(text.size(), c.capacity) << c.name;
  }
}

TEST(NamePlaceholders, ALoadedSevenByteNameInALongTextStillFitsThePlayersBuffer) {
  const std::string text = std::string(240, 'a') + Sj("％姓％と％名％");
  std::string expanded = text;
  EXPECT_TRUE(ExpandNamePlaceholders(expanded, "Ostrava", Sj("リアナ") + "x"));
  // 240 + 7 + 2 bytes, then "リ"; "ア" would end at byte 253 with no room for the NUL.
  EXPECT_EQ(expanded, std::string(240, 'a') + "Ostrava" + Sj("と") + Sj("リ"));
}

}  // namespace
}  // namespace tessel
