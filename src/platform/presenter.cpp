// Cutting of presented areas at the frame's and the target's edges.
#include "platform/presenter.h"

#include <algorithm>

namespace tessel::platform {

namespace {

// One axis: moves both corners past whatever lies before either edge, then shortens the size to
// what both sides hold. False when nothing is left.
bool CutAxis(int32_t& src, int32_t& dst, int32_t& size, int32_t src_limit, int32_t dst_limit) {
  int64_t lead = std::max<int64_t>({0, -static_cast<int64_t>(src), -static_cast<int64_t>(dst)});
  int64_t s = src + lead, d = dst + lead, n = size - lead;
  n = std::min<int64_t>({n, src_limit - s, dst_limit - d});
  if (n <= 0) return false;
  src = static_cast<int32_t>(s);
  dst = static_cast<int32_t>(d);
  size = static_cast<int32_t>(n);
  return true;
}

}  // namespace

std::optional<PresentArea> CutPresentArea(const FrameView& frame, int32_t src_x, int32_t src_y, int32_t width,
                                          int32_t height, int32_t dst_x, int32_t dst_y, int32_t target_width,
                                          int32_t target_height) {
  if (!frame.Pixels || width <= 0 || height <= 0) return std::nullopt;
  PresentArea area{src_x, src_y, width, height, dst_x, dst_y};
  if (!CutAxis(area.SrcX, area.DstX, area.Width, frame.Width, target_width)) return std::nullopt;
  if (!CutAxis(area.SrcY, area.DstY, area.Height, frame.Height, target_height)) return std::nullopt;
  return area;
}

}  // namespace tessel::platform
