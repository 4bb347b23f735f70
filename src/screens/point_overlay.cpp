// TStatus: the two key emblems over the story, their counts, change animations and sounds.
#include "screens/point_overlay.h"

#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "screens/screen_data.h"

namespace tessel {

namespace {

constexpr std::array<std::string_view, 2> kSetNames = {"DATA\\umberkey.mbf", "DATA\\amberkey.mbf"};
constexpr std::array<std::string_view, 2> kPointNames = {"$.UmberPoint", "$.AmberPoint"};
constexpr std::string_view kViewName = "$.PointView";
constexpr std::array<std::string_view, 2> kSounds = {"SYS_Umberの鍵", "SYS_Amberの鍵"};
constexpr std::array<int, 2> kVolumes = {60, 100};

// A change animates through two passes of 12 frames from 0.1 to 2.0 seconds, then rests.
constexpr float kTimerStart = 0.1f;
constexpr float kTimerEnd = 2.0f;
constexpr int32_t kTimerRepeats = 2;

// The views: hidden at 0 or less, counts and changes from 2.
constexpr int kViewCounts = 2;

}  // namespace

TStatus::TStatus(TScnPlay& player, TDIBBox& box) : player_(player), box_(box) {}

TStatus::~TStatus() = default;

void TStatus::Attach() {
  for (size_t i = 0; i < emblems_.size(); ++i) {
    Emblem& emblem = emblems_[i];
    if (!emblem.set) emblem.set = LoadPictureSet(player_, kSetNames[i]);
    emblem.timer.Init(kTimerStart, kTimerEnd, kEmblemFrames, kTimerRepeats);
    emblem.points = player_.FindRegister(kPointNames[i]);
    emblem.sound = kSounds[i];
    emblem.volume = kVolumes[i];
  }
  view_ = player_.FindRegister(kViewName);
  Reset();
  ready_ = true;
}

void TStatus::Reset() {
  for (Emblem& emblem : emblems_) {
    emblem.last_points = static_cast<int16_t>(Points(emblem));
    emblem.timer.Stop();
    emblem.shown_frame = emblem.timer.CurrentFrame();
  }
}

int TStatus::View() const { return view_ ? *view_ : 0; }

int TStatus::Points(const Emblem& emblem) const { return emblem.points ? *emblem.points : 0; }

TMBF* TStatus::Set(int emblem) const {
  return emblem >= 0 && emblem < 2 ? emblems_[static_cast<size_t>(emblem)].set.get() : nullptr;
}

bool TStatus::Animating(int emblem) const {
  return emblem >= 0 && emblem < 2 && !emblems_[static_cast<size_t>(emblem)].timer.Done;
}

bool TStatus::Turning() const { return ready_ && View() >= kViewCounts && (Animating(0) || Animating(1)); }

int TStatus::ShownFrame(int emblem) const {
  return emblem >= 0 && emblem < 2 ? emblems_[static_cast<size_t>(emblem)].shown_frame : 0;
}

bool TStatus::MenuShown() const {
  const ScriptMenus& menus = player_.Menus();
  for (const TMenuMan* menu : {menus.Menu1(), menus.Menu2()}) {
    if (menu && menu->Shown()) return true;
  }
  return false;
}

void TStatus::Draw(Emblem& emblem, int frame) {
  emblem.shown_frame = frame;
  const int view = View();
  // A script menu of the story lies over the scene and its emblems: they wait under it.
  if (!emblem.set || view <= 0 || MenuShown()) return;
  TMBF& set = *emblem.set;
  // The parts are drawn one at a time: a set decoded on demand may drop the unit of an earlier one.
  if (TDIBUnit* top = set.Part(kEmblemFrame)) {
    player_.Pictures().RestoreBackground(Rect{top->PosX, top->PosY, top->PosX + top->Width, top->PosY + top->Height});
  }
  const int count = Points(emblem);
  // A count the set has no part for (beyond it, or zero and below) shows no number.
  if (count > 0 && view >= kViewCounts) {
    if (TDIBUnit* number = set.Part(count + kEmblemCountBase)) box_.Draw(nullptr, number, number->PosX, number->PosY);
  }
  for (int part : {frame + 1, kEmblemFrame}) {
    if (TDIBUnit* unit = set.Part(part)) box_.Draw(nullptr, unit, unit->PosX, unit->PosY);
  }
  player_.MarkDirty();
}

void TStatus::Redraw() {
  if (!ready_) return;
  for (Emblem& emblem : emblems_) Draw(emblem, emblem.timer.CurrentFrame());
}

void TStatus::RedrawUnder(const Rect& changed) {
  if (!ready_) return;
  for (Emblem& emblem : emblems_) {
    const TDIBUnit* top = emblem.set ? emblem.set->Part(kEmblemFrame) : nullptr;
    if (!top) continue;
    const bool meets = changed.left < top->PosX + top->Width && changed.right >= top->PosX &&
                       changed.top < top->PosY + top->Height && changed.bottom >= top->PosY;
    if (meets) Draw(emblem, emblem.shown_frame);
  }
}

void TStatus::Frame(uint32_t elapsed_ms) {
  if (!ready_) return;
  // Counts that change while they are not shown are taken silently: showing them later is no change.
  const bool counts_shown = View() >= kViewCounts;
  for (Emblem& emblem : emblems_) {
    const int points = Points(emblem);
    if (points == emblem.last_points) continue;
    emblem.last_points = static_cast<int16_t>(points);
    if (!counts_shown) continue;
    emblem.timer.Reset();
    player_.Sound().OneShotEffect(Cp932(emblem.sound), emblem.volume);
  }
  for (Emblem& emblem : emblems_) {
    if (!counts_shown || emblem.timer.Done) continue;
    emblem.timer.Advance(static_cast<int32_t>(elapsed_ms));
    Draw(emblem, emblem.timer.CurrentFrame());
  }
}

}  // namespace tessel
