// The compositor's animation files and operations: registering files read from handles, and
// running an instance on the screen with AnimBackground, dirty marking and CellRect.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "platform/memory_file.h"
#include "support/temp_folder.h"

namespace tessel {
namespace {

using test::Cell32;
using test::Cell8;
using test::Cmd;

bool IsOpen(platform::FileHandle h) { return ::fcntl(h, F_GETFD) != -1; }

std::vector<uint8_t> SampleFile() {
  AnimFileContent content;
  content.Cells = {Cell8(2, 2, 5, 1, 1), Cell32(3, 2, 10, 20, 30, 255)};
  content.Patterns = {{"Both", {{0, 0, 0}, {1, 4, 0}}}};
  content.Sequences = {
      {"run", {Cmd(kAnimShowCell, 0, 1), Cmd(kAnimShowPattern, 0, 1), Cmd(kAnimRandomWait, 3), Cmd(kAnimEnd)}}};
  return WriteBal(content, 4, 1);
}

TEST(CompositorAnim, LoadsRegistersAndClosesTheHandle) {
  TDIBBox box;
  const auto bytes = SampleFile();
  platform::FileHandle h = platform::OpenMemoryFile(bytes);
  TBal* bal = box.LoadBalloon(h, 0, "CURSOR");
  ASSERT_NE(bal, nullptr);
  EXPECT_FALSE(IsOpen(h));
  EXPECT_EQ(bal->SequenceCount, 1);
  EXPECT_EQ(box.FindBalloon("CURSOR"), bal);
  EXPECT_EQ(box.FindBalloon("cursor"), nullptr);  // exact names

  // Not an animation file: registered empty (it draws nothing), and the handle is closed too.
  const std::vector<uint8_t> junk(64, 'x');
  platform::FileHandle other = platform::OpenMemoryFile(junk);
  TBal* empty = box.LoadBalloon(other, 0, "JUNK");
  EXPECT_FALSE(IsOpen(other));
  EXPECT_EQ(empty->SequenceCount, 0);
  EXPECT_EQ(box.FindBalloon("JUNK"), empty);
}

// An animation file in an archive ends where its entry ends: with its last byte moved into the
// following entry, the cell that needs that byte is not read.
TEST(CompositorAnim, FileFromAnArchiveIsBoundedByItsEntry) {
  const auto bytes = SampleFile();
  const std::vector<uint8_t> head(bytes.begin(), bytes.end() - 1), tail(bytes.end() - 1, bytes.end());
  test::TempFolder folder;
  const auto path = folder.Write("a.arc", WriteArchive({{"data\\a.bal", head}, {"data\\b", tail}}));
  for (const bool whole : {false, true}) {
    TArcLoad arc;
    ASSERT_TRUE(arc.OpenArchive(path.string()));
    ASSERT_TRUE(arc.OpenEntry("data\\a.bal", false));
    const uint32_t size = arc.EntrySize + (whole ? 1 : 0);  // one more: the file as written
    TDIBBox box;
    TBal* bal = box.LoadBalloon(arc.Handle, size, "A");
    arc.ReleaseEntry();
    EXPECT_EQ(bal->Cells.Image(1) != nullptr, whole);
  }
}

TEST(CompositorAnim, InstancesRunOnTheScreenAndRestoreFromTheBackground) {
  TDIBBox box;
  box.CreateScreen(40, 30);
  TDIBUnit background;
  background.CreateBlank(40, 30, 24);
  box.Fill(&background, 70, 60, 50);
  box.AnimBackground = &background;
  box.AnimRandom = [] { return 2u; };
  const auto bytes = SampleFile();
  TBal* bal = box.LoadBalloon(platform::OpenMemoryFile(bytes), 0, "A");

  SOANM a;
  a.SetBal(bal);
  a.X = 10;
  a.Y = 20;
  box.ResetAnimation(&a);
  box.Screen->ResetDirty();
  auto pixel = [&](int x, int y) {
    const uint8_t* p = box.Screen->PixelAt(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_TRUE(box.StepAnimation(&a));  // cell 0 at (11, 21)
  EXPECT_EQ(pixel(11, 21), (std::array<int, 3>{5, 10, 15}));
  EXPECT_EQ(box.Screen->Dirty, (Rect{11, 21, 12, 22}));
  EXPECT_TRUE(box.HitAnimation(&a, 12, 22));
  EXPECT_TRUE(box.StepAnimation(&a));  // the pattern: cell 0 is drawn again, cell 1 at (14, 20)
  EXPECT_EQ(pixel(15, 21), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(box.CellRect, (Rect{14, 20, 16, 21}));
  EXPECT_EQ(box.FindItemAt(bal, 0, 5, 1), 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(box.StepAnimation(&a));  // random wait: 2 % 3 + 1 steps
  EXPECT_FALSE(box.StepAnimation(&a));                             // end
  box.EraseAnimation(&a);
  EXPECT_EQ(pixel(15, 21), (std::array<int, 3>{50, 60, 70}));
  EXPECT_EQ(pixel(11, 21), (std::array<int, 3>{50, 60, 70}));
  a.SetBal(nullptr);
}

// An instance may outlive the compositor's registry: it keeps its own reference.
TEST(CompositorAnim, InstancesKeepTheirFileAfterTheRegistryGoes) {
  SOANM a;
  {
    TDIBBox box;
    const auto bytes = SampleFile();
    a.SetBal(box.LoadBalloon(platform::OpenMemoryFile(bytes), 0, "A"));
  }
  EXPECT_EQ(a.Bal->RefCount, 1);
  EXPECT_EQ(a.Bal->FindSequence("RUN"), 0);
}

}  // namespace
}  // namespace tessel
