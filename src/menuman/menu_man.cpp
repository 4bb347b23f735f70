// TMenuMan: the part-naming rule, loading, the item operations, slider track and knob, opening a
// menu from the archives and the standard interface sounds.
#include "menuman/menu_man.h"

#include <algorithm>
#include <cmath>

#include "formats/archive.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "platform/sound_library.h"

namespace tessel {
namespace {

// Stores a slider number, marking the item dirty when it changes.
void StoreNumber(tagMENUITEM& item, int32_t tagMENUITEM::*field, int32_t v) {
  if (item.*field == v) return;
  item.*field = v;
  item.dirty = 1;
}

// Where each item letter's picture goes and which kind flag says it is present.
struct PictureSlot {
  char letter;
  TDIBUnit* tagMENUITEM::*picture;
  uint32_t present;
};
constexpr PictureSlot kPictureSlots[] = {{'S', &tagMENUITEM::S, kItemHasS},
                                         {'D', &tagMENUITEM::D, kItemHasD},
                                         {'N', &tagMENUITEM::N, kItemHasN},
                                         {'F', &tagMENUITEM::F, kItemHasF},
                                         {'O', &tagMENUITEM::O, kItemHasO}};

}  // namespace

std::optional<MenuPartName> ParseMenuPartName(std::string_view part_name) {
  if (part_name.size() < 3) return std::nullopt;
  MenuPartName part;
  part.letter = part_name[0];
  size_t prefix = 2;
  switch (part.letter) {
    case 'S':
    case 'D':
    case 'N':
    case 'F':
    case 'O':
      if (part_name[1] == 'V') part.slider = kItemVertical;
      if (part_name[1] == 'H') part.slider = kItemHorizontal;
      if (part.slider) prefix = 3;
      break;
    case 'P':
      break;
    default:
      return std::nullopt;
  }
  part.name = std::string(part_name.substr(prefix, kMaxMenuNameBytes));
  return part;
}

TMenuMan::TMenuMan(TDIBBox& box) : box_(box) {}

TMenuMan::~TMenuMan() {
  if (OnMenuClose) OnMenuClose(*this);
  Clear();
}

void TMenuMan::Clear() {
  drag_ = -1;
  items_.clear();
  parts_.clear();
  kept_parts_.clear();
  set_.reset();
  base_ = nullptr;
  focus_ = -1;
}

void TMenuMan::Load(const std::string& path, platform::FileHandle handle, uint32_t size) {
  Clear();
  set_ = std::make_unique<TMBF>();
  // A set that cannot be read stays without parts: the menu is then an empty menu.
  set_->Load(path, handle, size);
  base_ = set_->Base.get();
  name = path;
  loaded_ = true;
  for (int i = 0; i < set_->PartCount(); ++i) {
    TDIBUnit* picture = set_->Part(i);
    // A lazy set may drop a decoded part at a later decode; the menu holds its pictures for its
    // whole life, so it takes them over.
    if (set_->Lazy && set_->Parts[static_cast<size_t>(i)].Unit) {
      kept_parts_.push_back(std::move(set_->Parts[static_cast<size_t>(i)].Unit));
    }
    // A part that could not be decoded counts as absent.
    if (picture && !picture->HasImage) picture = nullptr;
    if (auto part = ParseMenuPartName(set_->Parts[static_cast<size_t>(i)].Name)) AddPart(picture, *part);
  }
  for (tagMENUITEM& item : items_) {
    if (!item.F) {
      item.F = item.S;
    } else if (!item.S) {
      item.S = item.F;
    }
  }
  focus_ = -1;
  drag_ = -1;
  shown_ = true;
  active_ = true;
  locked_ = false;
}

void TMenuMan::AddPart(TDIBUnit* picture, const MenuPartName& part) {
  if (part.letter == 'P') {
    parts_.push_back(tagPARTSITEM{picture, part.name, static_cast<int32_t>(parts_.size())});
    return;
  }
  int index = FindItem(part.name);
  if (index < 0) {
    tagMENUITEM item;
    item.ordinal = static_cast<int32_t>(items_.size());
    item.name = part.name;
    items_.push_back(std::move(item));
    index = static_cast<int>(items_.size()) - 1;
  }
  tagMENUITEM& item = items_[static_cast<size_t>(index)];
  for (const PictureSlot& slot : kPictureSlots) {
    if (slot.letter != part.letter) continue;
    item.*slot.picture = picture;
    item.kind |= slot.present;
  }
  item.kind |= part.slider;
}

void TMenuMan::SetLocked(bool flag) {
  locked_ = flag;
  focus_ = -1;
}

tagMENUITEM* TMenuMan::At(int index) {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return &items_[static_cast<size_t>(index)];
}

const tagMENUITEM* TMenuMan::At(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return &items_[static_cast<size_t>(index)];
}

const tagMENUITEM* TMenuMan::Item(int index) const { return At(index); }

int TMenuMan::FindItem(std::string_view item_name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].name == item_name) return static_cast<int>(i);
  }
  return -1;
}

std::string TMenuMan::GetItemName(int index) const {
  const tagMENUITEM* item = At(index);
  return item ? item->name : std::string();
}

void TMenuMan::SetLookFlag(int index, uint8_t tagMENUITEM::*flag, bool value) {
  tagMENUITEM* item = At(index);
  if (!item || item->*flag == value) return;
  item->*flag = value;
  item->dirty = 1;
}

void TMenuMan::SetEnabled(int index, bool flag) { SetLookFlag(index, &tagMENUITEM::enabled, flag); }

bool TMenuMan::GetEnabled(int index) const {
  const tagMENUITEM* item = At(index);
  return item && item->enabled;
}

void TMenuMan::SetChecked(int index, bool flag) { SetLookFlag(index, &tagMENUITEM::checked, flag); }

bool TMenuMan::GetChecked(int index) const {
  const tagMENUITEM* item = At(index);
  return item && item->checked;
}

void TMenuMan::SetToggle(int index, bool flag) {
  tagMENUITEM* item = At(index);
  if (!item) return;
  item->toggle = flag;
  item->checked = 0;
}

void TMenuMan::Select(int index, bool flag) {
  tagMENUITEM* target = At(index);
  if (!target) return;
  for (tagMENUITEM& item : items_) {
    item.selected = 0;
    item.focused = 0;
  }
  target->selected = flag;
}

void TMenuMan::SetHeld(int index, bool flag) {
  if (tagMENUITEM* item = At(index)) item->held = flag;
}

void TMenuMan::SetHeldByName(std::string_view item_name, bool flag) { SetHeld(FindItem(item_name), flag); }

void TMenuMan::SetItemShown(int index, bool flag) { SetLookFlag(index, &tagMENUITEM::shown, flag); }

TDIBUnit* TMenuMan::GetNormalPicture(int index) const {
  const tagMENUITEM* item = At(index);
  return item ? item->N : nullptr;
}

TDIBUnit* TMenuMan::GetFocusPicture(int index) const {
  const tagMENUITEM* item = At(index);
  return item ? item->F : nullptr;
}

TDIBUnit* TMenuMan::GetPartPicture(int index) const {
  if (index < 0 || index >= PartCount()) return nullptr;
  return parts_[static_cast<size_t>(index)].picture;
}

void TMenuMan::SetMinimum(int index, int32_t v) {
  tagMENUITEM* item = At(index);
  if (!item) return;
  StoreNumber(*item, &tagMENUITEM::minimum, std::min(v, item->maximum));
  RecomputeTrack(*item);
}

void TMenuMan::SetMaximum(int index, int32_t v) {
  tagMENUITEM* item = At(index);
  if (!item) return;
  StoreNumber(*item, &tagMENUITEM::maximum, std::max(v, item->minimum));
  RecomputeTrack(*item);
}

void TMenuMan::SetValue(int index, int32_t v) {
  tagMENUITEM* item = At(index);
  if (!item) return;
  StoreNumber(*item, &tagMENUITEM::value, std::clamp(v, item->minimum, item->maximum));
  RecomputeKnob(*item);
}

int32_t TMenuMan::GetMinimum(int index) const {
  const tagMENUITEM* item = At(index);
  return item ? item->minimum : 0;
}

int32_t TMenuMan::GetMaximum(int index) const {
  const tagMENUITEM* item = At(index);
  return item ? item->maximum : 0;
}

int32_t TMenuMan::GetValue(int index) const {
  const tagMENUITEM* item = At(index);
  return item ? item->value : 0;
}

bool TMenuMan::IsDirty(int index) const {
  const tagMENUITEM* item = At(index);
  return item && item->dirty;
}

// The artist places the knob's pictures at the two ends of the track: their smallest and largest
// coordinate along the slider's axis are its ends. An item that is no slider keeps 2000 .. -2000.
void TMenuMan::RecomputeTrack(tagMENUITEM& item) {
  int32_t low = 2000;
  int32_t high = -2000;
  for (const TDIBUnit* picture : {item.S, item.N, item.F}) {
    if (!picture) continue;
    int32_t along = 0;
    if (item.kind & kItemVertical) {
      along = picture->PosY;
    } else if (item.kind & kItemHorizontal) {
      along = picture->PosX;
    } else {
      continue;
    }
    low = std::min(low, along);
    high = std::max(high, along);
  }
  item.track_low = low;
  item.track_high = high;
  RecomputeKnob(item);
}

void TMenuMan::RecomputeKnob(tagMENUITEM& item) {
  if (item.track_high <= item.track_low || item.maximum == item.minimum) {
    // The knob cannot move (no track, or one value): drags and SetValue leave it where it is.
    item.scale = 0;
    return;
  }
  item.scale = static_cast<double>(item.track_high - item.track_low) / (item.maximum - item.minimum);
  // Placed at (value - minimum) x scale, so that the minimum sits at track low whatever the range
  // (value x scale would push a range not starting at 0 off its track).
  const auto offset = static_cast<int32_t>(std::trunc((item.value - item.minimum) * item.scale + 0.5));
  if (offset == item.knob_offset) return;
  item.knob_offset = offset;
  item.dirty = 1;
  if (OnValueChange) OnValueChange(item.ordinal);
}

void TMenuMan::Sound(int event) const {
  if (OnSound) OnSound(event);
}

std::unique_ptr<TMenuMan> OpenMenuFromArchives(TDIBBox& box, TArcLoad* main_archive, TArcLoad* second_archive,
                                               std::string_view entry_name) {
  for (TArcLoad* archive : {main_archive, second_archive}) {
    if (!archive || !archive->OpenEntry(entry_name, false)) continue;
    auto menu = std::make_unique<TMenuMan>(box);
    const platform::FileHandle handle = archive->Handle;
    const uint32_t size = archive->EntrySize;
    // The menu's picture set closes the handle it was given.
    archive->ReleaseEntry();
    menu->Load(archive->ArchivePath, handle, size);
    return menu;
  }
  return nullptr;
}

std::function<void(int)> StandardMenuSound(platform::SoundLibrary& sound) {
  return [&sound](int event) {
    if (event == kMenuSoundClick) sound.PlayStaticWav("click", 50);
    if (event == kMenuSoundFocus) sound.PlayStaticWav("focus", 50);
  };
}

}  // namespace tessel
