// Cutting of presented areas at the frame's and the target's edges.
#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel::platform {
namespace {

// A requested source corner, size and target corner, and the area expected after cutting, or none.
struct CutCase {
  const char* name;
  int32_t src_x, src_y, width, height, dst_x, dst_y;
  std::optional<PresentArea> expected;
};

// Cutting moves source and target together: a source at -4,-1 loses four columns and one row,
// giving 6 by 4 at target 4,1. A target at -3,-7 with height 5 leaves nothing; with height 10
// three rows remain, from source 13,17. The huge case ends at -1, before the frame.
TEST(CutPresentArea, KeepsWhatBothFrameAndTargetHold) {
  // A 100 x 50 frame into a 80 x 40 target.
  std::vector<uint8_t> pixels(100 * 3 * 50);
  FrameView frame{pixels.data(), 100, 50, 300};
  const CutCase cases[] = {
      {"inside", 1, 2, 10, 5, 3, 4, PresentArea{1, 2, 10, 5, 3, 4}},
      {"source before the frame", -4, -1, 10, 5, 0, 0, PresentArea{0, 0, 6, 4, 4, 1}},
      {"target before the window", 10, 10, 10, 5, -3, -7, std::nullopt},
      {"target partly before", 10, 10, 10, 10, -3, -7, PresentArea{13, 17, 7, 3, 0, 0}},
      {"past the target", 0, 0, 100, 50, 70, 35, PresentArea{0, 0, 10, 5, 70, 35}},
      {"past the frame", 95, 48, 20, 20, 0, 0, PresentArea{95, 48, 5, 2, 0, 0}},
      {"empty", 0, 0, 0, 5, 0, 0, std::nullopt},
      {"outside the frame", 100, 0, 5, 5, 0, 0, std::nullopt},
      {"huge", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, std::nullopt},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(CutPresentArea(frame, c.src_x, c.src_y, c.width, c.height, c.dst_x, c.dst_y, 80, 40), c.expected)
        << c.name;
  }
  // A frame view with no pixels gives nothing to present.
  EXPECT_EQ(CutPresentArea(FrameView{}, 0, 0, 10, 10, 0, 0, 80, 40), std::nullopt);
}

}  // namespace
}  // namespace tessel::platform
