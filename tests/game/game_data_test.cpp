// The sample game's built archives: the pictures and picture sets the engine looks up are there,
// decode, and the title menu's items come in the order the title screen expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/archive.h"
#include "formats/dib_unit.h"
#include "formats/picture_set.h"

namespace tessel {
namespace {

const std::string kDataDir = std::string(TESSEL_BINARY_DIR) + "/game/data/";

class GameData : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources_.OpenArchive(kDataDir + "tessel.arc"));
    ASSERT_TRUE(pictures_.OpenArchive(kDataDir + "tessel.BMX"));
  }

  static std::string Name(const char* utf8) { return *Utf8ToCp932(utf8); }

  // The entry's picture, decoded as the engine does (with the entry size, so JPEG works too).
  static std::unique_ptr<TDIBUnit> Picture(TArcLoad& arc, const char* utf8) {
    auto unit = std::make_unique<TDIBUnit>();
    if (!arc.OpenEntry(Name(utf8), false)) return unit;
    unit->LoadPicture(arc.Handle, arc.EntrySize, false);
    arc.CloseEntry();
    return unit;
  }

  bool LoadSet(TMBF& set, const char* utf8) {
    if (!resources_.OpenEntry(Name(utf8), false)) return false;
    bool ok = set.Load(resources_.ArchivePath, resources_.Handle, resources_.EntrySize);
    resources_.ReleaseEntry();  // the set closed the handle
    return ok;
  }

  TArcLoad resources_;
  TArcLoad pictures_;
};

TEST_F(GameData, BackgroundsAndTitlePictureDecode) {
  for (const char* name : {"BG\\hills", "BG\\room", "SYS\\タイトル"}) {
    auto unit = Picture(pictures_, name);
    ASSERT_TRUE(unit->HasImage) << name;
    EXPECT_EQ(unit->Width, 800) << name;
    EXPECT_EQ(unit->Height, 600) << name;
  }
}

TEST_F(GameData, MessageWindowFrameSitsAtTheBottom) {
  auto frame = Picture(resources_, "DATA\\MainWin.bmp");
  ASSERT_TRUE(frame->HasImage);
  EXPECT_EQ(frame->Width, 800);
  EXPECT_EQ(frame->Height, 175);
  EXPECT_TRUE(frame->HasAlpha);
  EXPECT_EQ(frame->PosY, 425);
  for (const char* name : {"DATA\\N_SEL.BMP", "DATA\\F_SEL.BMP"}) EXPECT_TRUE(Picture(resources_, name)->HasImage);
}

TEST_F(GameData, TitleMenuItemsComeInTheTitleScreensOrder) {
  TMBF set;
  ASSERT_TRUE(LoadSet(set, "DATA\\タイトル.mbf"));
  ASSERT_NE(set.Base, nullptr);
  EXPECT_TRUE(set.Base->HasImage);
  std::vector<std::string> items;
  for (int i = 0; i < set.PartCount(); ++i) {
    const TDIBUnit* part = set.Part(i);
    ASSERT_TRUE(part && part->HasImage) << set.Parts[static_cast<size_t>(i)].Name;
    std::string item = part->Name.substr(2);  // after "N_", "F_", "D_"
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"cg", "bgm", "list", "re", "START", "LOAD", "QLOAD", "CONFIG", "OMAKE",
                                             "EXIT", "KEY"}));
  // Every item can be hit through its normal picture and shows a focus picture.
  for (const std::string& item : items) {
    EXPECT_NE(set.FindPart("N_" + item), nullptr) << item;
    EXPECT_NE(set.FindPart("F_" + item), nullptr) << item;
  }
}

}  // namespace
}  // namespace tessel
