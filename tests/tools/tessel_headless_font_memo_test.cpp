// tessel-headless and the memo of font files in the save folder: the first run writes it, and the
// game draws the same text with that memo, with a damaged one and with one that names a file that
// is no longer the font it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

class TesselHeadlessFontMemo : public testing::Test {
 protected:
  // Runs the sample game up to its first page of text and takes a screenshot `name`.
  void RunToText(const std::string& name) {
    const fs::path script = folder_.Write("script.txt", "60 click left 400 300\n200 shot " + Shot(name) + "\n");
    const test::CommandResult result = test::RunTool(
        "tessel-headless",
        {"--scenario", "NewGame", "--seed", "5", "--data", (fs::path(TESSEL_BINARY_DIR) / "game" / "data").string(),
         "--saves", saves_.string(), "--config", (folder_.path() / "config").string(), script.string()});
    ASSERT_EQ(result.status, 0) << result.output;
  }
  std::string Shot(const std::string& name) const { return (folder_.path() / (name + ".png")).string(); }
  fs::path Memo() const { return saves_ / "FontFiles.cache"; }

  test::TempFolder folder_;
  fs::path saves_ = folder_.path() / "saves";
};

TEST_F(TesselHeadlessFontMemo, TextIsTheSameWithoutTheMemoWithItAndWithADamagedOrStaleOne) {
  RunToText("first");
  const std::string memo = test::ReadText(Memo());
  ASSERT_EQ(memo.rfind("tessel font files 1\n", 0), 0u) << memo;
  EXPECT_NE(memo.find("ＭＳ ゴシック\t"), std::string::npos) << memo;
  const std::string first = test::ReadText(Shot("first"));
  ASSERT_FALSE(first.empty());

  RunToText("with-memo");
  EXPECT_TRUE(test::ReadText(Shot("with-memo")) == first) << "with-memo: the text differs";
  EXPECT_EQ(test::ReadText(Memo()), memo);

  folder_.Write(Memo().lexically_relative(folder_.path()), "tessel font files 1\n\x01\x02 cut");
  RunToText("damaged");
  EXPECT_TRUE(test::ReadText(Shot("damaged")) == first) << "damaged: the text differs";
  EXPECT_EQ(test::ReadText(Memo()), memo);

  // The gothic face's entry now names a file of plain text, with its size and time and the family
  // the entry had: FreeType does not take it, so the face is looked up again and the entry mended.
  const fs::path plain = folder_.Write("plain.ttf", std::string(100, 'x'));
  const auto time = std::chrono::file_clock::to_sys(fs::last_write_time(plain));
  const std::string stale_line = "ＭＳ ゴシック\t0\t100\t" +
                                 std::to_string(std::chrono::nanoseconds(time.time_since_epoch()).count()) +
                                 "\tIPAGothic\t" + plain.string() + "\n";
  const size_t line = memo.find("ＭＳ ゴシック\t");
  const std::string stale = memo.substr(0, line) + stale_line + memo.substr(memo.find('\n', line) + 1);
  folder_.Write(Memo().lexically_relative(folder_.path()), stale);
  RunToText("stale");
  EXPECT_TRUE(test::ReadText(Shot("stale")) == first) << "stale: the text differs";
  EXPECT_EQ(test::ReadText(Memo()), memo);
}

}  // namespace
}  // namespace tessel
