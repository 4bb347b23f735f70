// The sample game's cursor animations: the file start-up loads ("data\クリック.bal") and the
// player's fallback ("DATA\Cursor.bal") hold the click and page cursors, which keep running on a
// screen and draw something there.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "graphics/compositor.h"

namespace tessel {
namespace {

const std::string kArchive = std::string(TESSEL_BINARY_DIR) + "/game/data/tessel.arc";

class GameCursor : public testing::TestWithParam<const char*> {};

TEST_P(GameCursor, ClickAndPageCursorsLoop) {
  TArcLoad arc;
  ASSERT_TRUE(arc.OpenArchive(kArchive));
  ASSERT_TRUE(arc.OpenEntry(*Utf8ToCp932(GetParam()), false));
  TDIBBox box;
  box.CreateScreen(800, 600);
  TDIBUnit background;
  background.CreateBlank(800, 600, 24);
  box.AnimBackground = &background;
  TBal* bal = box.LoadBalloon(arc.Handle, arc.EntrySize, "CURSOR");
  arc.ReleaseEntry();  // LoadBalloon closed the handle

  for (const char* name : {"クリック", "ページ送り"}) {
    const int sequence = bal->FindSequence(*Utf8ToCp932(name));
    ASSERT_GE(sequence, 0) << name;
    SOANM cursor;
    cursor.SetBal(bal);
    cursor.Sequence = sequence;
    cursor.X = 400;
    cursor.Y = 300;
    box.ResetAnimation(&cursor);
    box.Screen->ResetDirty();
    // Two seconds of frames: the cursor never stops and always shows a picture.
    for (int frame = 0; frame < 60; ++frame) {
      ASSERT_TRUE(box.StepAnimation(&cursor)) << name << " frame " << frame;
      ASSERT_TRUE(cursor.Shown) << name << " frame " << frame;
    }
    EXPECT_FALSE(box.Screen->DirtyEmpty()) << name;
    box.EraseAnimation(&cursor);
    cursor.SetBal(nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, GameCursor, testing::Values("data\\クリック.bal", "DATA\\Cursor.bal"));

}  // namespace
}  // namespace tessel
