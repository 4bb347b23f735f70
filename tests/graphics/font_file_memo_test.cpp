// The memo of font files: its text reads back as written and damaged texts are refused; an entry is
// taken only while its file is unchanged; a damaged memo file is replaced and a current one is kept.
#include "graphics/font_file_memo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "common/text.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// The description of the file that `face_name` resolves to, as the memo keeps it.
KnownFontFile Described(const std::string& face_name) {
  const FontFile file = ResolveFontFile(face_name);
  for (const KnownFontFile& known : ResolvedFontFiles()) {
    if (known.FaceName == face_name) return known;
  }
  ADD_FAILURE() << "no description of " << file.Path;
  return {};
}

const std::string kHeader = "tessel font files 1\n";

TEST(FontMemo, TextReadsBackAsWrittenAndDamagedTextsAreRefused) {
  const std::vector<KnownFontFile> files = {
      {"", {"/fonts/a.ttf", 0}, "IPAGothic", 6235344, 1302598466000000000},
      {Sjis("ＭＳ 明朝"), {"/fonts/with space/b.ttc", 2}, "IPA Mincho", 1, -5},
  };
  EXPECT_EQ(ParseFontMemo(FormatFontMemo(files)), files);
  EXPECT_EQ(ParseFontMemo(kHeader), std::vector<KnownFontFile>());

  const std::string line = "x\t0\t1\t2\tFamily\t/f.ttf";
  for (const std::string& damaged : {
           std::string(), std::string("tessel font files 2\n"), kHeader.substr(0, kHeader.size() - 1),
           kHeader + line,                               // cut short: no end of line
           kHeader + "x\t0\t1\t2\tFamily\n",             // a field missing
           kHeader + line + "\textra\n",                 // a field too many
           kHeader + "x\t0\tbig\t2\tFamily\t/f.ttf\n",   // a size that is no number
           kHeader + "x\t0\t1\t2 \tFamily\t/f.ttf\n",    // a time with a stray byte
           kHeader + "x\t0\t1\t2\t\t/f.ttf\n",           // no family
           kHeader + "x\t0\t1\t2\tFamily\t\n",           // no path
           kHeader + "\xff\xfe\t0\t1\t2\tFamily\t/f\n",  // a name that is not UTF-8
       }) {
    EXPECT_FALSE(ParseFontMemo(damaged).has_value()) << damaged;
  }
}

TEST(FontMemo, AnEntryIsTakenOnlyWhileItsFileIsUnchanged) {
  test::TempFolder folder;
  const KnownFontFile mincho = Described("IPAMincho");
  ASSERT_FALSE(mincho.File.Path.empty());
  const fs::path not_a_font = folder.Write("not-a-font.ttf", "plain text");
  struct Case {
    const char* name;
    std::function<void(KnownFontFile&)> change;
  };
  const Case cases[] = {
      {"size", [](KnownFontFile& k) { k.Size += 1; }},
      {"time", [](KnownFontFile& k) { k.ModifiedNs += 1; }},
      {"family", [](KnownFontFile& k) { k.Family = "IPAGothic"; }},
      {"missing file", [&](KnownFontFile& k) { k.File.Path = (folder.path() / "gone.ttf").string(); }},
      {"not a font",
       [&](KnownFontFile& k) {
         k.File.Path = not_a_font.string();
         k.Size = fs::file_size(not_a_font);
       }},
  };
  for (const Case& c : cases) {
    KnownFontFile known = mincho;
    known.FaceName = std::string("memo test, changed ") + c.name;
    c.change(known);
    EXPECT_FALSE(AdoptKnownFontFile(known)) << c.name;
    // The name is looked up as usual: an unknown name takes the gothic face.
    EXPECT_EQ(ResolveFontFile(known.FaceName), ResolveFontFile("IPAGothic")) << c.name;
  }

  // Unchanged, the entry is the answer for its name, which fontconfig would have given the gothic
  // face; a name resolved already keeps its file.
  KnownFontFile known = mincho;
  known.FaceName = "memo test, unchanged";
  ASSERT_TRUE(AdoptKnownFontFile(known));
  EXPECT_EQ(ResolveFontFile(known.FaceName), mincho.File);
  known.FaceName = "memo test, changed size";
  EXPECT_FALSE(AdoptKnownFontFile(known));
}

TEST(FontMemo, ADamagedMemoFileIsReplacedAndACurrentOneKept) {
  test::TempFolder folder;
  const KnownFontFile gothic = Described(Sjis("ＭＳ ゴシック"));
  const fs::path memo = folder.Write(kFontMemoFileName, kHeader + "cut short");
  EXPECT_TRUE(UseFontMemo(memo).empty());
  ASSERT_TRUE(UpdateFontMemo(memo, {}));
  const std::vector<KnownFontFile> written = UseFontMemo(memo);
  EXPECT_NE(std::find(written.begin(), written.end(), gothic), written.end());

  // Nothing new was resolved: the file is left as it is.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(memo, old_time);
  ASSERT_TRUE(UpdateFontMemo(memo, written));
  EXPECT_EQ(fs::last_write_time(memo), old_time);

  // A memo in a folder that cannot be written is only not kept.
  EXPECT_FALSE(UpdateFontMemo(folder.path() / "no such folder" / kFontMemoFileName, {}));
}

}  // namespace
}  // namespace tessel
