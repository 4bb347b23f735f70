// The configuration screen by keyboard and controller: the screen's parts make rows, one per setting
// (its values) and one of the action buttons; Up/Down go from row to row in reading order, Left/Right
// choose the neighbouring value of a setting at once (or move along the buttons), Enter clicks the
// focused part and Escape closes, as the menu does.
#include <algorithm>
#include <tuple>

#include "menuman/menu_man.h"
#include "platform/input.h"
#include "screens/config_screen.h"

namespace tessel {

namespace vk = platform::vk;

namespace {

enum class RowKind { kValues, kFont, kButtons };

// The parts of each row by name: fixed names, or a prefix with numbers 01..count.
struct RowSpec {
  RowKind kind;
  std::vector<std::string_view> names;
  std::string_view prefix;
  int count = 0;
};

const std::vector<RowSpec>& RowSpecs() {
  static const std::vector<RowSpec> specs = {
      {RowKind::kValues, {"skip_01", "skip_02"}, {}, 0},
      {RowKind::kValues, {}, "speed_", 4},
      {RowKind::kValues, {}, "wait_", 10},
      {RowKind::kValues, {"sound_on", "sound_off"}, {}, 0},
      {RowKind::kValues, {}, "sound_", 10},
      {RowKind::kValues, {"effect1_on", "effect1_off"}, {}, 0},
      {RowKind::kValues, {}, "effect1_", 10},
      {RowKind::kValues, {"effect2_on", "effect2_off"}, {}, 0},
      {RowKind::kValues, {}, "effect2_", 10},
      {RowKind::kValues, {"voice_char1_on", "voice_char1_off"}, {}, 0},
      {RowKind::kValues, {}, "voice_char1_", 10},
      {RowKind::kValues, {"effect3_01", "effect3_02"}, {}, 0},
      {RowKind::kValues, {"screen_01", "screen_02"}, {}, 0},
      {RowKind::kFont, {"font_up", "font_dw"}, {}, 0},
      {RowKind::kButtons, {"select_01", "select_02", "select_03", "Title", "Back"}, {}, 0},
  };
  return specs;
}

const TDIBUnit* PictureOf(const tagMENUITEM& item) { return item.N ? item.N : item.F; }

}  // namespace

// The rows are rebuilt at each key: the set decides which parts exist, the screen which are enabled.
std::vector<std::vector<int>> TConfig::Rows() const {
  std::vector<std::vector<int>> rows;
  std::vector<RowKind> kinds;
  auto place = [this](int index) {
    const TDIBUnit* picture = PictureOf(*menu_->Item(index));
    return std::tuple(picture->PosY, picture->PosX);
  };
  for (const RowSpec& spec : RowSpecs()) {
    std::vector<std::string> names(spec.names.begin(), spec.names.end());
    for (int n = 1; n <= spec.count; ++n) names.push_back(ConfigPartName(spec.prefix, n));
    std::vector<int> row;
    for (const std::string& name : names) {
      const int index = Find(name);
      const tagMENUITEM* item = menu_->Item(index);
      if (item && item->enabled && item->shown && PictureOf(*item)) row.push_back(index);
    }
    if (row.empty()) continue;
    // Left to right as the set lays them out (a column of values goes top to bottom).
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
      const auto [ay, ax] = place(a);
      const auto [by, bx] = place(b);
      return std::tie(ax, ay) < std::tie(bx, by);
    });
    rows.push_back(std::move(row));
  }
  // Rows in reading order of their first part.
  std::stable_sort(rows.begin(), rows.end(), [&](const std::vector<int>& a, const std::vector<int>& b) {
    return place(a.front()) < place(b.front());
  });
  return rows;
}

void TConfig::FocusItem(int index) {
  const tagMENUITEM* item = menu_->Item(index);
  if (!item || !PictureOf(*item)) return;
  const TDIBUnit& picture = *PictureOf(*item);
  // The middle of the picture, or the first of its pixels that the pointer would hit there.
  const int32_t cx = picture.PosX + picture.Width / 2, cy = picture.PosY + picture.Height / 2;
  if (menu_->HitTest(cx, cy) == index) {
    menu_->MouseMove(cx, cy);
    return;
  }
  for (int32_t y = 0; y < picture.Height; ++y) {
    for (int32_t x = 0; x < picture.Width; ++x) {
      if (menu_->HitTest(picture.PosX + x, picture.PosY + y) != index) continue;
      menu_->MouseMove(picture.PosX + x, picture.PosY + y);
      return;
    }
  }
}

namespace {

// The row holding `index`, -1 when none does.
int RowOf(const std::vector<std::vector<int>>& rows, int index) {
  for (size_t r = 0; r < rows.size(); ++r) {
    if (std::find(rows[r].begin(), rows[r].end(), index) != rows[r].end()) return static_cast<int>(r);
  }
  return -1;
}

}  // namespace

void TConfig::MoveRow(int step) {
  const std::vector<std::vector<int>> rows = Rows();
  if (rows.empty()) return;
  const int count = static_cast<int>(rows.size());
  const int current = RowOf(rows, menu_->Focus());
  const int target = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
  const std::vector<int>& row = rows[static_cast<size_t>(target)];
  // A setting's row is entered on its value.
  const auto checked = std::find_if(row.begin(), row.end(), [this](int i) { return menu_->GetChecked(i); });
  FocusItem(checked != row.end() ? *checked : row.front());
}

void TConfig::StepInRow(int step) {
  const std::vector<std::vector<int>> rows = Rows();
  const int current = RowOf(rows, menu_->Focus());
  if (current < 0) {
    MoveRow(1);
    return;
  }
  const std::vector<int>& row = rows[static_cast<size_t>(current)];
  const std::string name = menu_->GetItemName(row.front());
  RowKind kind = RowKind::kValues;
  for (const RowSpec& spec : RowSpecs()) {
    if (std::find(spec.names.begin(), spec.names.end(), name) != spec.names.end()) kind = spec.kind;
  }
  const auto at = std::find(row.begin(), row.end(), menu_->Focus()) - row.begin();
  int target = 0;
  if (kind == RowKind::kFont) {
    // The two face buttons: Left is the one on the left, Right the one on the right.
    target = step < 0 ? row.front() : row.back();
  } else {
    const auto next = at + step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(row.size())) return;
    target = row[static_cast<size_t>(next)];
  }
  FocusItem(target);
  if (kind == RowKind::kButtons) return;
  // A value is chosen as its click chooses it.
  if (menu_->OnSound) menu_->OnSound(kMenuSoundClick);
  Click(target);
}

bool TConfig::KeyDown(int key) {
  if (!menu_ || !menu_->Shown() || !menu_->Active() || menu_->Locked()) return false;
  switch (key) {
    case vk::kDown:
    case vk::kNumpad0 + 2:
      MoveRow(1);
      return true;
    case vk::kUp:
    case vk::kNumpad0 + 8:
      MoveRow(-1);
      return true;
    case vk::kRight:
    case vk::kNumpad0 + 6:
      StepInRow(1);
      return true;
    case vk::kLeft:
    case vk::kNumpad0 + 4:
      StepInRow(-1);
      return true;
    default:
      // Enter clicks the focused part, Escape is the right click's cancel.
      return menu_->KeyDown(key);
  }
}

}  // namespace tessel
