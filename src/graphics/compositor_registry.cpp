// TDIBBox lifetime, presentation and the unit registries.
//
// Sections: lifetime; presentation; scenario units; resident units.
#include <algorithm>

#include "common/paths.h"
#include "common/text.h"
#include "graphics/compositor.h"
#include "platform/presenter.h"

namespace tessel {

// Resident names are compared upper-cased. Only single-byte ASCII letters change: the second byte of
// a two-byte CP932 character may look like a lower-case letter and must stay as it is.
std::string UpperCaseName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(out[i]))) {
      ++i;
      continue;
    }
    out[i] = AsciiUpper(out[i]);
  }
  return out;
}

// The part of a CP932 path after its last "\" or "/" (a trail byte 0x5C is not a separator).
std::string FileNamePart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/') start = i + 1;
  }
  return std::string(path.substr(std::min(start, path.size())));
}

// ---- Lifetime ----

TDIBBox::TDIBBox() {
  BuildBlendTable(BlendTable);
  Simd = DetectSimdLevel();
}

TDIBBox::~TDIBBox() {
  Pen.reset();
  Brush.reset();
  ResidentUnits.clear();
  Screen.reset();
  Units.clear();
  Balloons.clear();
  PictureSets.clear();
}

void TDIBBox::CreateScreen(int32_t width, int32_t height) {
  ScreenWidth = width;
  ScreenHeight = height;
  Screen = std::make_unique<TDIBUnit>();
  Screen->SetGdiSurface(true);
  if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide)
    Screen->CreateBlank(width, height, 24);
}

void TDIBBox::SetMmx(bool enable) { UseMmx = enable && HasMmx(); }

// ---- Presentation ----

namespace {

platform::FrameView ViewOf(const TDIBUnit& unit) {
  return platform::FrameView{unit.Pixels, unit.Width, unit.Height, unit.Stride};
}

}  // namespace

void TDIBBox::PresentDirty(platform::Presenter& presenter) {
  if (!Screen) return;
  const Rect d = Screen->Dirty;
  if (d.right < d.left) return;
  const int64_t x0 = std::max(d.left, 0), y0 = std::max(d.top, 0);
  int64_t w = std::min<int64_t>(ScreenWidth, int64_t{d.right} - d.left + 1);
  int64_t h = std::min<int64_t>(ScreenHeight, int64_t{d.bottom} - d.top + 1);
  // The dirty edges may lie one beyond the last pixel, and a rectangle starting left of the screen
  // keeps its full width: cut at the screen's edges.
  w = std::min<int64_t>(w, std::min(ScreenWidth, Screen->Width) - x0);
  h = std::min<int64_t>(h, std::min(ScreenHeight, Screen->Height) - y0);
  if (w > 0 && h > 0 && Screen->Pixels && Screen->BytesPerPixel == 3) {
    const Rect area{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x0 + w),
                    static_cast<int32_t>(y0 + h)};
    // Pixels drawn again as they were (a window put back before the same text, say) are not
    // presented again.
    if (const std::optional<Rect> changed = presented_.Update(*Screen, area)) {
      presenter.Present(ViewOf(*Screen), changed->left, changed->top, changed->right - changed->left,
                        changed->bottom - changed->top, changed->left, changed->top);
    }
  }
  Screen->ResetDirty();
}

void TDIBBox::PresentAll(platform::Presenter& presenter, const TDIBUnit* unit) {
  if (!unit) unit = Screen.get();
  if (!unit || !unit->Pixels || unit->BytesPerPixel != 3) return;
  const int32_t w = std::min(ScreenWidth, unit->Width), h = std::min(ScreenHeight, unit->Height);
  if (w <= 0 || h <= 0) return;
  if (unit == Screen.get()) {
    presented_.Take(*unit);
  } else {
    presented_.Forget();
  }
  presenter.Present(ViewOf(*unit), 0, 0, w, h, 0, 0);
}

// ---- Scenario units ----

namespace {

std::unique_ptr<TDIBUnit> Blank(int32_t width, int32_t height, bool gdi) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->SetGdiSurface(gdi);
  if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide)
    unit->CreateBlank(width, height, 24);
  return unit;
}

}  // namespace

TDIBUnit* TDIBBox::NewUnit(int32_t width, int32_t height, std::string_view name) {
  auto unit = Blank(width, height, false);
  unit->Name = std::string(name);
  Units.push_back(std::move(unit));
  return Units.back().get();
}

TDIBUnit* TDIBBox::NewGdiUnit(int32_t width, int32_t height, std::string_view name) {
  auto unit = Blank(width, height, true);
  unit->Name = std::string(name);
  Units.push_back(std::move(unit));
  return Units.back().get();
}

TDIBUnit* TDIBBox::LoadUnit(platform::FileHandle handle, std::string_view name) {
  return LoadUnitSized(handle, 0, name);
}

TDIBUnit* TDIBBox::LoadUnitSized(platform::FileHandle handle, uint32_t size, std::string_view name) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->LoadPicture(handle, size, false);
  unit->Name = std::string(name);
  Units.push_back(std::move(unit));
  return Units.back().get();
}

void TDIBBox::DeleteUnit(TDIBUnit* unit) {
  if (!unit) return;
  auto it = std::find_if(Units.begin(), Units.end(), [unit](const auto& u) { return u.get() == unit; });
  if (it != Units.end()) Units.erase(it);
}

// ---- Resident units ----

TDIBUnit* TDIBBox::LoadResident(platform::FileHandle handle, std::string_view name) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->LoadPicture(handle, 0, true);
  unit->PosX = 0;
  unit->PosY = 0;
  unit->Name = UpperCaseName(name);
  ResidentUnits.push_back(std::move(unit));
  return ResidentUnits.back().get();
}

TDIBUnit* TDIBBox::LoadResidentFile(std::string_view path) {
  // The CP932 name as the file system spells it (UTF-8, "/" between folders; a trail byte 0x5C is
  // part of its character, not a separator).
  const std::string slashed = Cp932PathToUtf8(path);
  if (slashed.empty()) return nullptr;
  platform::FileHandle handle = platform::OpenRead(slashed);
  if (handle == platform::kInvalidHandle) {
    const bool absolute = slashed.front() == '/';
    auto found = FindFileIgnoreCase(absolute ? std::filesystem::path("/") : std::filesystem::path("."),
                                    absolute ? std::string_view(slashed).substr(1) : std::string_view(slashed));
    if (found) handle = platform::OpenRead(found->string());
  }
  if (handle == platform::kInvalidHandle) return nullptr;
  auto unit = std::make_unique<TDIBUnit>();
  unit->LoadPicture(handle, 0, true);
  unit->PosX = 0;
  unit->PosY = 0;
  unit->Name = UpperCaseName(FileNamePart(path));
  ResidentUnits.push_back(std::move(unit));
  return ResidentUnits.back().get();
}

TDIBUnit* TDIBBox::FindResident(std::string_view name) {
  const std::string key = UpperCaseName(name);
  for (auto& unit : ResidentUnits)
    if (unit->Name == key) return unit.get();
  return nullptr;
}

void TDIBBox::FreeResidents() { ResidentUnits.clear(); }

}  // namespace tessel
