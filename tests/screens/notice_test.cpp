// The notice over the game: laid over the picture only around a present (the screen the story draws
// on comes back unchanged), broken into lines that fit the screen, and gone after its time.
#include "screens/notice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "formats/dib_unit.h"
#include "graphics/compositor.h"

namespace tessel {
namespace {

class NoticeTest : public ::testing::Test {
 protected:
  // The same striped 800 × 600 screen as the name dialog's fixture, with nothing marked dirty.
  NoticeTest() {
    box.CreateScreen(800, 600);
    for (int32_t y = 0; y < 600; ++y) box.HLine(box.Screen.get(), 0, y, 800, (y / 8) % 2 != 0 ? 0x406080u : 0x102030u);
    box.Screen->ResetDirty();
  }

  // A whole copy of the screen, for comparing against later.
  std::unique_ptr<TDIBUnit> Copy() { return box.Screen->Clone(); }

  // Compares a and b only inside r, three bytes per pixel along each row; both must cover r.
  static bool Same(const TDIBUnit& a, const TDIBUnit& b, const Rect& r) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      if (std::memcmp(a.PixelAt(r.left, y), b.PixelAt(r.left, y), static_cast<size_t>(r.right - r.left) * 3) != 0)
        return false;
    }
    return true;
  }

  TDIBBox box;
  TNotice notice{box};
};

TEST_F(NoticeTest, IsLaidOnlyAroundAPresent) {
  // Show only prepares the notice. Lay puts it onto the screen for a present, and Lift restores
  // exactly the pixels that were under it.
  const auto before = Copy();
  notice.Show("セーブできませんでした。");
  ASSERT_TRUE(notice.Visible());
  const Rect r = notice.Bounds();
  EXPECT_TRUE(Same(*before, *box.Screen, r)) << "showing draws nothing onto the story's screen";
  notice.Lay();
  EXPECT_FALSE(Same(*before, *box.Screen, r)) << "laid for the present";
  notice.Lift();
  EXPECT_TRUE(Same(*before, *box.Screen, r)) << "lifted after it";
}

TEST_F(NoticeTest, LongTextBreaksIntoLinesInsideTheScreen) {
  notice.Show("このセーブデータはロードできません（壊れているか、別のゲームのものです）。もう一度お試しください。");
  // The long text stays within 0 to 800 across. The short one must give a lower box, proving the
  // long one wrapped.
  const Rect r = notice.Bounds();
  EXPECT_GE(r.left, 0);
  EXPECT_LE(r.right, 800);
  notice.Show("短い");
  EXPECT_LT(notice.Bounds().bottom - notice.Bounds().top, r.bottom - r.top) << "the long one took more lines";
}

TEST_F(NoticeTest, GoesAfterItsTimeAndMarksTheAreaForPresenting) {
  notice.Show("ロードできません");
  notice.Frame(TNotice::kShownMs - 1);
  EXPECT_TRUE(notice.Visible());
  // Forgets earlier marks, so the mark found afterwards comes from the notice going away at
  // exactly kShownMs.
  box.Screen->ResetDirty();
  notice.Frame(1);
  EXPECT_FALSE(notice.Visible());
  EXPECT_FALSE(box.Screen->DirtyEmpty()) << "the window shows the screen under it again";
}

}  // namespace
}  // namespace tessel
