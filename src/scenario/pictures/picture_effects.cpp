// Screen transitions of the picture commands: the speed of every effect and its frame routines.
//
// Each routine draws one frame of its effect onto the screen from the background unit (the old
// picture) and the work unit (the new one), advances its counters and answers whether the effect
// has reached its end; the caller then shows the new picture whole. Speeds are fixed when an
// effect starts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/compositor.h"
#include "graphics/compositor_kernels.h"
#include "graphics/pixel_ops.h"
#include "scenario/pictures/picture_commands.h"

namespace tessel {
namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// An effect number without a routine of its own: a cross-fade with level step 64.
constexpr int kPlainCrossFade = 1;
constexpr int kPlainCrossFadeStep = 64;
// 5, 22: the new picture grows from 76/256 of the screen to all of it.
constexpr int kStretchFrom = 76;
// 23, 24: the moving picture shrinks from four times its size (1024/256) to its own (256/256).
constexpr int kZoomFrom = 1024;
constexpr int kZoomTo = 256;
// 38, 43: largest row shift of the waves, in pixels.
constexpr int kWaveAmplitude = 24;
constexpr int kWaveVariantAmplitude = 32;
// 40..42: largest mosaic block.
constexpr int kMosaicLargest = 32;

int WidthOf(const TDIBUnit* unit) { return unit ? unit->Width : kDefaultWidth; }
int HeightOf(const TDIBUnit* unit) { return unit ? unit->Height : kDefaultHeight; }

// sin of i/256 of a turn for the first quarter turn, times 256 (rounded); the waves use whole
// numbers so that every build draws the same frames.
constexpr std::array<int, 65> kQuarterSine = {
    0,   6,   13,  19,  25,  31,  38,  44,  50,  56,  62,  68,  74,  80,  86,  92,  98,  104, 109, 115, 121, 126,
    132, 137, 142, 147, 152, 157, 162, 167, 172, 177, 181, 185, 190, 194, 198, 202, 206, 209, 213, 216, 220, 223,
    226, 229, 231, 234, 237, 239, 241, 243, 245, 247, 248, 250, 251, 252, 253, 254, 255, 255, 256, 256, 256};

// sin of angle/256 of a turn, times 256.
int Sine(int angle) {
  angle &= 255;
  if (angle <= 64) return kQuarterSine[angle];
  if (angle <= 128) return kQuarterSine[128 - angle];
  if (angle <= 192) return -kQuarterSine[angle - 128];
  return -kQuarterSine[256 - angle];
}

// Nearest-neighbour sampling of `picture` scaled to width x height and placed at (x, y), over the
// part that lies inside 0..clip_width x 0..clip_height, with the pixels ScaledCopy gives there
// (column i * W / width and row (j + 1) * H / height of the picture, kept inside it). Scaling only
// the visible part keeps a four-times zoom as cheap as a screenful.
class ScaledSampling {
 public:
  ScaledSampling(const TDIBUnit& picture, int x, int y, int width, int height, int clip_width, int clip_height)
      : picture_(picture), y_(y), height_(height) {
    if (!picture.Pixels || picture.Width < 1 || picture.Height < 1 || width < 1 || height < 1) return;
    left = std::max(x, 0);
    top = std::max(y, 0);
    right = std::min(x + width, clip_width);
    bottom = std::min(y + height, clip_height);
    if (Empty()) return;
    columns_.resize(right - left);
    for (int i = left; i < right; ++i) {
      const int64_t column = static_cast<int64_t>(i - x) * picture.Width / width;
      columns_[i - left] = static_cast<int32_t>(std::min<int64_t>(column, picture.Width - 1)) * picture.BytesPerPixel;
    }
  }
  bool Empty() const { return right <= left || bottom <= top; }
  int Count() const { return right - left; }
  // The picture row shown on row j (top <= j < bottom).
  int SourceRow(int j) const {
    return static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(j - y_ + 1) * picture_.Height / height_, picture_.Height - 1));
  }
  // The visible pixels of row j, in the picture's format.
  void Fill(int j, uint8_t* d) const {
    const uint8_t* s = picture_.RowStart(SourceRow(j));
    const int b = picture_.BytesPerPixel;
    if (b == 3) {
      for (int32_t column : columns_) {
        d[0] = s[column];
        d[1] = s[column + 1];
        d[2] = s[column + 2];
        d += 3;
      }
    } else {
      for (int32_t column : columns_) {
        std::memcpy(d, s + column, static_cast<size_t>(b));
        d += b;
      }
    }
  }

  int left = 0, top = 0, right = 0, bottom = 0;

 private:
  const TDIBUnit& picture_;
  int y_, height_;
  std::vector<int32_t> columns_;
};

// The visible part of the scaled picture as a unit of its own; (at_x, at_y) gets its place. Null
// when nothing is visible.
std::unique_ptr<TDIBUnit> ScaledPart(const TDIBUnit& picture, const ScaledSampling& sampling, int& at_x, int& at_y) {
  if (sampling.Empty()) return nullptr;
  auto part = std::make_unique<TDIBUnit>();
  part->CreateBlank(sampling.Count(), sampling.bottom - sampling.top, picture.BytesPerPixel * 8);
  part->HasAlpha = picture.HasAlpha;
  part->FileAlpha = picture.FileAlpha;
  for (int j = sampling.top; j < sampling.bottom; ++j) sampling.Fill(j, part->RowStart(j - sampling.top));
  at_x = sampling.left;
  at_y = sampling.top;
  return part;
}

// The scaled picture drawn over the screen as Draw would draw a ScaledCopy of it: 24-bit pictures
// copied, 32-bit ones with alpha blended row by row; rows that show the same picture row are
// sampled once.
void DrawScaled(TDIBBox& box, const TDIBUnit& picture, int x, int y, int width, int height) {
  TDIBUnit* screen = box.Screen.get();
  const ScaledSampling sampling(picture, x, y, width, height, screen->Width, screen->Height);
  if (sampling.Empty()) return;
  const int b = picture.BytesPerPixel, count = sampling.Count();
  if (screen->BytesPerPixel != 3 || (b != 3 && b != 4)) {
    int at_x = 0, at_y = 0;
    if (auto part = ScaledPart(picture, sampling, at_x, at_y)) box.Draw(nullptr, part.get(), at_x, at_y);
    return;
  }
  std::vector<uint8_t> row(static_cast<size_t>(count) * b);
  int sampled = -1;
  for (int j = sampling.top; j < sampling.bottom; ++j) {
    uint8_t* d = screen->PixelAt(sampling.left, j);
    if (sampling.SourceRow(j) != sampled) {
      sampling.Fill(j, row.data());
      sampled = sampling.SourceRow(j);
    }
    if (b == 3) {
      std::memcpy(d, row.data(), row.size());
    } else if (picture.HasAlpha) {
      kernels::SpriteOverRow(box.Simd, box.BlendTable, row.data(), d, d, count);
    } else {
      ConvertCopy(d, row.data(), count, 3, 4);
    }
  }
  screen->AddDirtyEdges(sampling.left, sampling.top, sampling.right - 1, sampling.bottom - 1);
}

// The mosaic block for a share of the largest (0..255): whole multiples of 4 pixels, 1 (no mosaic)
// below 4; the smallest blocks cost the most and would hardly show between single pixels.
int MosaicBlock(int share) {
  const int block = kMosaicLargest * share / 255 / 4 * 4;
  return std::max(block, 1);
}

// dst = the mosaic of src with the block size, or src itself for blocks of 1.
void MosaicOrCopy(TDIBBox& box, TDIBUnit* dst, TDIBUnit* src, int block) {
  if (block > 1) {
    box.Mosaic(dst, src, block);
  } else {
    box.CopyAll(dst, src);
  }
}

void MarkWholeScreen(TDIBBox& box) {
  TDIBUnit* screen = box.Screen.get();
  screen->AddDirtyEdges(0, 0, screen->Width - 1, screen->Height - 1);
}

}  // namespace

TDIBUnit* PictureCommands::RuleMask() const {
  TDIBUnit* mask = units_[kPictureSlots - 1];
  if (!mask || !mask->HasImage || mask->BytesPerPixel != 1) return nullptr;
  if (mask->Width < WidthOf(work_) || mask->Height < HeightOf(work_)) return nullptr;
  return mask;
}

// Speeds ("fast" is skipping or quality 2). Where an effect is a level running to a target, the
// level counts up by the step, and the frame that reaches the target ends it; the counter
// effects (7 to 20) draw at their counter first and then advance it.
void PictureCommands::PrepareEffect() {
  const int width = WidthOf(bg_), height = HeightOf(bg_);
  const bool fast = Fast(), skipping = Skipping();
  const int rule_step = fast ? 64 : quality_ == 1 ? 32 : 16;
  level_ = 0;
  target_ = 255;
  counter_ = 0;
  switch (effect_) {
    case 5:
    case 22: {
      const int steps = fast ? 3 : quality_ == 1 ? 6 : 8;
      level_ = kStretchFrom;
      target_ = 256;
      step_ = (256 - kStretchFrom + steps - 1) / steps;
      break;
    }
    case 7:
      target_ = height;
      step_ = 20;
      break;
    case 11:
      // Ends at the work unit's height: the bands run down the rows, and going on to its width
      // (800) would only add frames that draw nothing.
      target_ = HeightOf(work_);
      step_ = 24;
      break;
    case 13:
      counter_ = skipping ? 4 : 2;  // how much narrower each following strip is
      step_ = skipping ? 48 : 24;   // the strip width
      target_ = WidthOf(work_);
      break;
    case 16:
      counter_ = skipping ? 4 : 2;  // distance between the columns of one frame
      step_ = 10 * counter_;
      target_ = width;
      break;
    case 17:
    case 18:
      target_ = height;
      step_ = 20;
      break;
    case 19:
    case 20:
      target_ = width;
      step_ = 20;
      break;
    case 23:
    case 24:
      level_ = kZoomFrom;
      target_ = kZoomTo;
      step_ = (kZoomTo - kZoomFrom) / (skipping || quality_ > 0 ? 8 : 16);
      break;
    case 25:
    case 26:
    case 27:
      step_ = skipping ? 128 : (quality_ == 0 ? 16 : 32) << (effect_ - 25);
      break;
    case 29:
      step_ = (box_ ? box_->ScreenHeight : kDefaultHeight) / (fast ? 4 : quality_ == 1 ? 8 : 16);
      target_ = 256;
      // The falling old picture leaves its own top rows behind it.
      if (box_) box_->CopyAll(msg_, bg_);
      break;
    case 38:
    case 40:
    case 41:
    case 42:
      step_ = fast ? 16 : 8;
      break;
    case 43:
      step_ = fast ? 64 : quality_ == 1 ? 32 : 16;
      break;
    case 60:
    case 61:
    case 62:
    case 63:
      if (!RuleMask()) {
        // No top-slot picture that can serve as the mask: a plain cross-fade instead.
        effect_ = kPlainCrossFade;
        step_ = kPlainCrossFadeStep;
        break;
      }
      // 60 and 62 show the new picture first where the mask is dark, 61 and 63 where it is light.
      step_ = (effect_ == 61 || effect_ == 62) ? -rule_step : rule_step;
      if (effect_ == 61) {
        level_ = 256;
        target_ = 0;
      } else if (effect_ == 62) {
        level_ = 255;
        target_ = -256;
      } else if (effect_ == 63) {
        level_ = -256;
        target_ = 255;
      }
      break;
    default:
      step_ = kPlainCrossFadeStep;
      break;
  }
}

bool PictureCommands::StepEffect() {
  switch (effect_) {
    case 5:
      return StepStretch(false);
    case 7:
      return StepInterlacedRows();
    case 11:
      return StepRowStrips();
    case 13:
      return StepColumnStrips();
    case 16:
      return StepInterlacedColumns();
    case 17:
    case 18:
    case 19:
    case 20:
      return StepBandWipe();
    case 22:
      return StepStretch(true);
    case 23:
    case 24:
      return StepZoom();
    case 29:
      return StepFallingFade();
    case 38:
      return StepWave(false);
    case 43:
      return StepWave(true);
    case 40:
    case 41:
    case 42:
      return StepMosaicFade();
    case 60:
    case 61:
    case 62:
    case 63:
      return StepRuleWipe();
    default:
      return StepCrossFade();
  }
}

bool PictureCommands::StepCrossFade() {
  level_ += std::max(step_, 1);
  if (level_ >= target_) return true;
  if (box_) box_->Blend(nullptr, work_, bg_, 0, 0, level_, 0);
  return false;
}

// 5: the new picture shrunk into a centred rectangle of level/256 of the screen, over the old
// picture; 22: the same rectangle cross-faded with the old picture, the alpha rising with the size.
bool PictureCommands::StepStretch(bool fade) {
  level_ += step_;
  if (level_ >= target_) return true;
  if (!box_) return false;
  const int width = work_->Width * level_ / 256, height = work_->Height * level_ / 256;
  const int x = (bg_->Width - width) / 2, y = (bg_->Height - height) / 2;
  if (!fade) {
    DrawScaled(*box_, *work_, x, y, width, height);
    return false;
  }
  int at_x = 0, at_y = 0;
  const ScaledSampling sampling(*work_, x, y, width, height, box_->ScreenWidth, box_->ScreenHeight);
  if (auto part = ScaledPart(*work_, sampling, at_x, at_y)) {
    box_->Blend(nullptr, part.get(), bg_, at_x, at_y, (level_ - kStretchFrom) * 255 / (256 - kStretchFrom), 0);
  }
  return false;
}

// 7: ten rows sweep down from the top (c, c + 2, ...) and the ten rows between them sweep up from
// the bottom (H - 1 - c, H - 3 - c, ...).
bool PictureCommands::StepInterlacedRows() {
  if (box_) {
    const int width = bg_->Width, height = bg_->Height;
    for (int k = 0; k < 10; ++k) {
      const int down = level_ + 2 * k, up = height - 1 - level_ - 2 * k;
      box_->CopyRect(nullptr, 0, down, work_, 0, down, width, 1);
      box_->CopyRect(nullptr, 0, up, work_, 0, up, width, 1);
    }
  }
  level_ += step_;
  return level_ > target_;
}

// 11: ten bands at c, c + 20, ... of heights 20, 18, ..., 2.
bool PictureCommands::StepRowStrips() {
  if (box_) {
    for (int k = 0; k < 10; ++k) {
      const int top = level_ + 20 * k;
      if (top >= work_->Height) break;
      box_->CopyRect(nullptr, 0, top, work_, 0, top, work_->Width, 20 - 2 * k);
    }
  }
  level_ += step_;
  return level_ >= target_;
}

// 13: twelve full-height strips at c, c + s, ... of widths s, s - d, ... (s = step_, d = counter_).
bool PictureCommands::StepColumnStrips() {
  if (box_) {
    for (int k = 0; k < 12; ++k) {
      const int left = level_ + step_ * k, width = step_ - counter_ * k;
      if (left >= work_->Width || width <= 0) break;
      box_->CopyRect(nullptr, left, 0, work_, left, 0, width, work_->Height);
    }
  }
  level_ += step_;
  return level_ >= target_;
}

// 16: ten one-pixel columns from the left (c, c + s, ...) and ten from the right (W - 1 - c,
// W - 1 - c - s, ...), s = counter_.
bool PictureCommands::StepInterlacedColumns() {
  if (box_) {
    const int width = bg_->Width, height = bg_->Height;
    for (int k = 0; k < 10; ++k) {
      const int from_left = level_ + counter_ * k, from_right = width - 1 - level_ - counter_ * k;
      box_->CopyRect(nullptr, from_left, 0, work_, from_left, 0, 1, height);
      box_->CopyRect(nullptr, from_right, 0, work_, from_right, 0, 1, height);
    }
  }
  level_ += step_;
  return level_ > target_;
}

// 17 rows from the top, 18 rows from the bottom, 19 columns from the left, 20 columns from the
// right, 20 pixels a frame. 18 and 20 advance before they draw and end past the edge.
bool PictureCommands::StepBandWipe() {
  const bool from_end = effect_ == 18 || effect_ == 20, rows = effect_ == 17 || effect_ == 18;
  if (from_end) level_ += step_;
  if (box_) {
    const int at = from_end ? target_ - level_ : level_;
    if (rows) {
      box_->CopyRect(nullptr, 0, at, work_, 0, at, work_->Width, step_);
    } else {
      box_->CopyRect(nullptr, at, 0, work_, at, 0, step_, work_->Height);
    }
  }
  if (from_end) return level_ > target_;
  level_ += step_;
  return level_ >= target_;
}

// 23, 24: the moving picture at level/256 of its size over the new background; 23 moves in from
// around the screen centre, 24 stays centred on the picture's own centre. When it lands it becomes
// part of the work unit.
bool PictureCommands::StepZoom() {
  level_ += step_;
  TDIBUnit* picture = zoom_slot_ >= 0 ? units_[zoom_slot_] : nullptr;
  const int px = picture ? slots_[zoom_slot_].x + picture->PosX : 0;
  const int py = picture ? slots_[zoom_slot_].y + picture->PosY : 0;
  if (level_ <= target_) {
    level_ = target_;
    if (box_ && picture) box_->Draw(work_, picture, px, py);
    return true;
  }
  if (!box_) return false;
  if (!picture || !picture->HasImage) {
    box_->Draw(nullptr, work_, 0, 0);
    return false;
  }
  const int sw = box_->ScreenWidth, sh = box_->ScreenHeight;
  // The picture's place and size at scale `level`.
  struct Placed {
    int x, y, width, height;
  };
  auto place = [&](int level) {
    const int width = picture->Width * level / 256, height = picture->Height * level / 256;
    if (effect_ == 23) {
      return Placed{sw / 2 + (px - sw / 2) * level / 256, sh / 2 + (py - sh / 2) * level / 256, width, height};
    }
    return Placed{px + picture->Width / 2 - width / 2, py + picture->Height / 2 - height / 2, width, height};
  };
  // The first frame lays the work unit over the old picture; later frames only take back the area
  // the picture covered in the frame before.
  const int previous = level_ - step_;
  if (previous >= kZoomFrom) {
    box_->Draw(nullptr, work_, 0, 0);
  } else {
    const Placed before = place(previous);
    const int left = std::max(before.x, 0), top = std::max(before.y, 0);
    const int right = std::min(before.x + before.width, sw), bottom = std::min(before.y + before.height, sh);
    if (right > left && bottom > top) box_->CopyRect(nullptr, left, top, work_, left, top, right - left, bottom - top);
  }
  const Placed now = place(level_);
  DrawScaled(*box_, *picture, now.x, now.y, now.width, now.height);
  return false;
}

// 29: the old picture falls (drawn into the message unit with its top at the offset) while the
// new one fades in over it; the alpha rises by 16 a frame.
bool PictureCommands::StepFallingFade() {
  counter_ += step_;
  level_ += 16;
  if (level_ >= target_) return true;
  if (box_) {
    box_->Draw(msg_, bg_, 0, counter_);
    box_->Blend(nullptr, work_, msg_, 0, 0, level_, 0);
  }
  return false;
}

// 38: the old picture waves (each row shifted by a sine of its row, growing up to kWaveAmplitude
// pixels and drifting with the level) while the new one fades in over it.
// 43: the new picture fades in waving with neighbouring rows shifted in opposite directions, the
// shift shrinking from kWaveVariantAmplitude to none as it settles.
bool PictureCommands::StepWave(bool variant) {
  level_ += step_;
  if (level_ >= target_) return true;
  if (!box_) return false;
  const int height = bg_->Height;
  if (!variant) {
    const int amplitude = kWaveAmplitude * level_ / 255;
    for (int y = 0; y < height; ++y) box_->ShiftRow(msg_, bg_, amplitude * Sine(4 * y + level_) / 256, y);
    box_->Blend(nullptr, work_, msg_, 0, 0, level_, 0);
  } else {
    const int amplitude = kWaveVariantAmplitude * (255 - level_) / 255;
    for (int y = 0; y < height; ++y) {
      const int shift = amplitude * Sine(2 * y + 2 * level_) / 256;
      box_->ShiftRow(msg_, work_, (y & 1) ? -shift : shift, y);
    }
    box_->Blend(nullptr, msg_, bg_, 0, 0, level_, 0);
  }
  return false;
}

// 40: the cross-fade itself in blocks that grow to kMosaicLargest half-way and shrink again;
// 41: the old picture breaks into growing blocks as it fades out; 42: the new picture fades in
// from large blocks that shrink to single pixels. Blocks grow in steps of 4 pixels.
bool PictureCommands::StepMosaicFade() {
  level_ += step_;
  if (level_ >= target_) return true;
  if (!box_) return false;
  TDIBUnit* screen = box_->Screen.get();
  if (effect_ == 40) {
    box_->Blend(msg_, work_, bg_, 0, 0, level_, 0);
    MosaicOrCopy(*box_, screen, msg_, MosaicBlock(std::min(2 * (128 - std::abs(level_ - 128)), 255)));
    MarkWholeScreen(*box_);
  } else if (effect_ == 41) {
    MosaicOrCopy(*box_, msg_, bg_, MosaicBlock(level_));
    box_->Blend(nullptr, work_, msg_, 0, 0, level_, 0);
  } else {
    MosaicOrCopy(*box_, msg_, work_, MosaicBlock(255 - level_));
    box_->Blend(nullptr, msg_, bg_, 0, 0, level_, 0);
  }
  return false;
}

// Rule wipes over the top-slot mask. 60: the new picture where the mask is below the threshold,
// which rises; 61: where it is above the threshold, which falls. Soft wipes weigh the first
// picture against the second by mask + offset: 62 runs the offset down with the old picture first,
// so the new one appears where the mask is dark; 63 runs it up with the new picture first, so it
// appears where the mask is light.
bool PictureCommands::StepRuleWipe() {
  level_ += step_;
  if (step_ > 0 ? level_ >= target_ : level_ <= target_) return true;
  TDIBUnit* mask = RuleMask();
  if (!box_ || !mask) return false;
  switch (effect_) {
    case 60:
      box_->WipeBelow(nullptr, work_, level_, mask, bg_);
      break;
    case 61:
      box_->WipeAbove(nullptr, work_, level_, mask, bg_);
      break;
    case 62:
      box_->SoftWipe(nullptr, bg_, level_, mask, work_);
      break;
    default:
      box_->SoftWipe(nullptr, work_, level_, mask, bg_);
      break;
  }
  return false;
}

}  // namespace tessel
