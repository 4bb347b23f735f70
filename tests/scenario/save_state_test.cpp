// Saved games: image size and layout, summaries, restoring the exact waiting state with its call
// stack, and images that cannot be restored.
#include "scenario/saves/save_state.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/byte_reader.h"
#include "common/text.h"
#include "player_fixture.h"
#include "scenario/backlog/backlog.h"
#include "scenario/windows/message_windows.h"

namespace tessel::test {
namespace {

class SaveTest : public PlayerTest {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() / ("tessel_save_" + std::to_string(::getpid()) + ".Sav")).string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  void StartMain(const std::string& main) {
    AddSource("Main", main);
    Open();
    ASSERT_TRUE(Start("Main"));
    player->SetTextSpeed(0);
  }
  int FramesUntil(int state, int limit = 100) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (player->State() == state) return i;
    }
    return -1;
  }
  std::vector<uint8_t> FileBytes() {
    std::ifstream in(path_, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string path_;
};

TEST_F(SaveTest, ImageSizeGrowsBy132BytesAPendingCall) {
  AddSource("Sub", "#2 in the call\n@return\n");
  StartMain("#1 first\n\n@call \"@Sub\"\n");
  FramesUntil(kStatePageWait);
  ASSERT_TRUE(player->SaveState(path_));
  EXPECT_EQ(FileBytes().size(), 118208u);
  Click();
  Frame();
  FramesUntil(kStatePageWait);
  ASSERT_EQ(player->CallStack().size(), 1u);
  ASSERT_TRUE(player->SaveState(path_));
  const std::vector<uint8_t> bytes = FileBytes();
  EXPECT_EQ(bytes.size(), 118340u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TSL0");
  // The call records: the current position in Sub, then the call in Main.
  ByteReader r(bytes);
  r.Seek(kSaveCallsOffset);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.ReadBytes(128).data())), "Sub");
  EXPECT_EQ(r.ReadI32LE(), static_cast<int32_t>(player->Position()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.ReadBytes(128).data())), "Main");
  EXPECT_EQ(r.ReadI32LE(), static_cast<int32_t>(player->CallStack()[0].position));
}

TEST_F(SaveTest, RestoreContinuesThePageWaitInsideTheCall) {
  AddSource("Sub", "@reg #6 = 2\n#1 サブのページ\n@return\n");
  StartMain("@scene \"第一話\"\n@flag set #3\n@reg #5 = 7\n@music play 12\n@call \"@Sub\"\n@reg #7 = 1\n@wait 0\n");
  FramesUntil(kStatePageWait);
  const uint32_t position = player->Position();
  ASSERT_TRUE(player->SaveState(path_));
  EXPECT_EQ(player->Register(2047), 12);  // the music track travels in register 2047
  const int history = player->History().Count();

  // A new game, then the restore.
  ASSERT_TRUE(Start("Main"));
  Frames(2);
  int shown = -1;
  player->hooks.WindowShownByPlayer = [&](int v) { shown = v; };
  ASSERT_TRUE(player->RestoreState(path_));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(player->State(), kStatePageWait);
  EXPECT_EQ(player->FileName(), "Sub");
  EXPECT_EQ(player->Position(), position);
  ASSERT_EQ(player->CallStack().size(), 1u);
  EXPECT_EQ(player->CallStack()[0].file, "Main");
  EXPECT_EQ(player->SceneName(), Utf8ToCp932("第一話").value());
  EXPECT_EQ(player->Flag(3), 1);
  EXPECT_EQ(player->Register(5), 7);
  EXPECT_EQ(player->Register(6), 2);
  EXPECT_EQ(player->History().Count(), history);
  EXPECT_EQ(player->Windows().ShownText(), Utf8ToCp932("サブのページ").value());
  EXPECT_TRUE(player->Running());
  EXPECT_FALSE(player->Paused());
  // The first press after a restore is dropped; the next one turns the page and the call returns.
  Click();
  Frame();
  EXPECT_EQ(player->State(), kStatePageWait);
  Click();
  Frames(2);
  EXPECT_EQ(player->FileName(), "Main");
  EXPECT_EQ(player->Register(7), 1);
}

TEST_F(SaveTest, SummaryHoldsThreeRecordsOfThePageOrTheGivenText) {
  StartMain("#1 one\ntwo\nthree\nfour\nfive\n");
  FramesUntil(kStatePageWait, 20);
  ASSERT_EQ(player->Windows().Record(0).text_records, 5);
  ASSERT_TRUE(player->SaveState(path_));
  std::vector<uint8_t> bytes = FileBytes();
  EXPECT_EQ(bytes[kSaveSummaryOffset], 3);
  const auto& page = player->Windows().Record(0).page;
  EXPECT_TRUE(std::equal(page.begin(), page.begin() + 254, bytes.begin() + kSaveSummaryOffset + 1));
  // A given text is records from offset 73 with the count at 72, as the slot list reads them: one
  // record a line, and the save loads.
  ASSERT_TRUE(player->SaveState(path_, std::string_view("given\nsecond")));
  bytes = FileBytes();
  EXPECT_EQ(std::string(bytes.begin() + kSaveSummaryOffset, bytes.begin() + kSaveSummaryOffset + 18),
            std::string("\x02\x08\x09given\0\x09\x09second\0", 18));
  const auto header = ReadSaveHeader(std::filesystem::path(path_), nullptr);
  ASSERT_TRUE(header);
  EXPECT_EQ(SummaryLines(header->summary_count, header->summary), (std::vector<std::string>{"given", "second"}));
  EXPECT_TRUE(player->RestoreState(path_)) << player->LastRestoreError();
  EXPECT_EQ(player->State(), kStatePageWait);
}

TEST_F(SaveTest, ImagesThatCannotBeRestoredLeaveTheGameRunning) {
  StartMain("#1 one\n");
  FramesUntil(kStatePageWait);
  ASSERT_TRUE(player->SaveState(path_));
  std::vector<uint8_t> good(player->SaveImage().begin(), player->SaveImage().end());

  // A file that cannot be read changes nothing.
  EXPECT_FALSE(player->RestoreState(path_ + ".missing"));
  EXPECT_TRUE(player->Running());
  EXPECT_EQ(player->State(), kStatePageWait);

  // Without the magic, cut short, naming a file the archive does not hold, or counting more call
  // records than it has: refused before the player is stopped.
  std::vector<uint8_t> bad = good;
  bad[0] = 'X';
  std::vector<uint8_t> other = good;
  std::memcpy(other.data() + kSaveCallsOffset, "Gone", 5);
  std::vector<uint8_t> many = good;
  many[kSaveStateBlockOffset + 28] = 200;
  for (const auto& bytes : {bad, std::vector<uint8_t>(good.begin(), good.begin() + 118000), other, many}) {
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_FALSE(player->RestoreState(path_));
    EXPECT_TRUE(player->Running());
    EXPECT_EQ(player->State(), kStatePageWait);
    EXPECT_EQ(player->FileName(), "Main");
  }
  std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(good.data()), good.size());
  EXPECT_TRUE(player->RestoreState(path_));
  EXPECT_EQ(player->State(), kStatePageWait);
}

}  // namespace
}  // namespace tessel::test
