// Save-state image: building and restoring a saved game.
//
// Sections: helpers; capturing and building; restoring (parse, check, apply).
#include "scenario/saves/save_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "common/fixed_field.h"
#include "common/text.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "graphics/font_cache.h"
#include "platform/files.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {
namespace {

constexpr int kMusicRegister = 2047;
static_assert(kMaxSaveFileSize == SaveImageSize(kMaxCallDepth + 1) + PictureSetListSize(kMaxSavedPictureSets),
              "a reader takes in the deepest call stack and the longest list of picture sets");

// Modification time of a file as a packed date (high word) and time (low word), 0 when unknown.
uint32_t PackedFileDate(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
  std::tm tm{};
  const time_t t = st.st_mtime;
  if (!::localtime_r(&t, &tm) || tm.tm_year < 80) return 0;
  const uint32_t date = static_cast<uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  const uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return (date << 16) | time;
}

// The picture reduced to 160 x 120 by averaging the block of pixels that each thumbnail pixel
// covers (5 x 5 for 800 x 600), rows bottom-up as units keep them.
void CaptureThumbnail(std::array<uint8_t, kThumbnailBytes>& out, const TDIBUnit* picture) {
  out.fill(0);
  if (!picture || picture->Width < static_cast<int32_t>(kThumbnailWidth) ||
      picture->Height < static_cast<int32_t>(kThumbnailHeight) || picture->BytesPerPixel < 3) {
    return;
  }
  const int bw = picture->Width / static_cast<int>(kThumbnailWidth);
  const int bh = picture->Height / static_cast<int>(kThumbnailHeight);
  size_t at = 0;
  for (int ty = static_cast<int>(kThumbnailHeight) - 1; ty >= 0; --ty) {
    for (int tx = 0; tx < static_cast<int>(kThumbnailWidth); ++tx) {
      uint32_t sum[3] = {0, 0, 0};
      for (int y = ty * bh; y < (ty + 1) * bh; ++y) {
        const uint8_t* row = picture->RowStart(y);
        for (int x = tx * bw; x < (tx + 1) * bw; ++x) {
          const uint8_t* p = row + static_cast<size_t>(x) * picture->BytesPerPixel;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      const uint32_t n = static_cast<uint32_t>(bw * bh);
      for (int c = 0; c < 3; ++c) out[at++] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
}

// A saved game's bytes, no more than the largest image; none for a file that is missing or not a
// regular file of its own (a folder, a link, a device).
std::optional<std::vector<uint8_t>> ReadSaveFile(const std::string& path) {
  std::optional<platform::FileContents> file = platform::Files::ReadRegularFile(path, kMaxSaveFileSize);
  if (!file) return std::nullopt;
  return std::move(file->bytes);
}

// The "章名" text box, when the compositor has one, shows the current file's name.
void DrawChapterName(TDIBBox* box, std::string_view file) {
  if (box == nullptr) return;
  static const std::string kChapterBox = Utf8ToCp932("章名").value_or("");
  tagTXTLAYOUT* layout = box->FindLayout(kChapterBox);
  if (layout == nullptr) return;
  box->StartText(layout, 0, file);
  box->DrawText(nullptr, layout);
}

// The summary: a given text (one record a line), else the text-button names, else the current
// window's page (its records as they lie in the page buffer).
void CaptureSummary(TScnPlay& p, std::optional<std::string_view> summary, tessel::SaveImage& s) {
  s.summary.fill(0);
  s.summary_count = 0;
  if (summary) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= summary->size();) {
      const size_t end = std::min(summary->find('\n', start), summary->size());
      lines.push_back(summary->substr(start, end - start));
      start = end + 1;
    }
    s.summary_count = PutSummaryRecords(lines, kSummaryTextKind, s.summary);
  } else if (!p.Buttons().TextButtonNames().empty()) {
    const std::vector<std::string_view> names(p.Buttons().TextButtonNames().begin(),
                                              p.Buttons().TextButtonNames().end());
    s.summary_count = PutSummaryRecords(names, kSummaryTextKind, s.summary);
  } else if (p.Windows().Count() > 0 && p.Windows().HasCurrent()) {
    const MessageWindowRecord& rec = p.Windows().Record(p.Windows().CurrentIndex());
    s.summary_count = static_cast<uint8_t>(std::clamp(rec.text_records, 0, kMaxSummaryRecords));
    std::memcpy(s.summary.data(), rec.page.data(), 254);
  }
}

// Every picture effect ends within a few hundred frames; the bound only guards against one that
// would not.
constexpr int kMaxCompletionSteps = 100000;

// A save made while a transition, a window effect, a column reveal ('H') or a scroll runs first
// completes it, as a save completes a text reveal: the effects' counters are not part of the file,
// so the running game is brought to the effect's end and the file records that state, which a
// restore then continues exactly as the saved game goes on.
void CompletePictureEffects(TScnPlay& p) {
  for (int i = 0; i < kMaxCompletionSteps && p.StepPictureEffect(); ++i) {
  }
}

// The state a restored game continues in. A file saved during one of the picture effects above
// (written by another program or an older build) cannot resume it, its counters being lost: the
// game reads on after the record that started it. A state code the player does not know reads on
// as well, rather than leaving the game waiting for something that never comes.
int RestoredState(int saved) {
  switch (saved) {
    case kStateWaitPlayer:
    case kStateReading:
    case kStateRevealing:
    case kStateTimedWait:
    case kStateAnimationWait:
    case kStateButtonSelection:
    case kStateClickWait:
    case kStatePageWait:
    case kStateDeadline:
    case kStateExternalWait:
    case kStateFrameAnimation:
    case kStateCornerWait:
    case kStateEnded:
      return saved;
    default:
      return kStateReading;
  }
}

}  // namespace

SaveStateImage::SaveStateImage(TScnPlay& player) : player_(player) {}
SaveStateImage::~SaveStateImage() = default;

// ---- capturing and building

tessel::SaveImage SaveStateImage::Capture(std::optional<std::string_view> summary) {
  TScnPlay& p = player_;
  tessel::SaveImage s;
  s.date = PackedFileDate(p.ScenarioArchive() ? p.ScenarioArchive()->ArchivePath : std::string());
  CopyField(s.title, p.SceneName());
  CaptureSummary(p, summary, s);
  const std::array<TextColour, 16> palette = p.Compositor() ? p.Compositor()->TextPalette : DefaultTextPalette();
  for (size_t i = 0; i < palette.size(); ++i) {
    s.colours[i * 4] = palette[i].Red;
    s.colours[i * 4 + 1] = palette[i].Green;
    s.colours[i * 4 + 2] = palette[i].Blue;
  }

  p.SetRegister(kMusicRegister, static_cast<int16_t>(p.Sound().CurrentTrack()));
  std::copy(p.Variables().Registers.begin(), p.Variables().Registers.end(), s.registers.begin());
  std::copy(p.Variables().Flags.begin(), p.Variables().Flags.end(), s.flags.begin());
  s.history_write_index = p.History().WriteIndex();
  s.history_count = static_cast<uint32_t>(p.History().Count());
  const auto lines = p.History().Lines();
  std::copy(lines.begin(), lines.end(), s.history.begin());

  SaveStateBlock& block = s.block;
  MessageWindows& windows = p.Windows();
  block.window_index = windows.CurrentIndex();
  block.state = p.State();
  block.window_count = windows.Count();
  for (int i = 0; i < kMaxMessageWindows; ++i) block.windows[i] = windows.Record(i);
  const auto& overlays = p.Pictures().Overlays();
  block.overlay_count = static_cast<int32_t>(std::min<size_t>(overlays.size(), kMaxOverlays));
  for (int i = 0; i < block.overlay_count; ++i) block.overlays[i] = overlays[i];
  for (int i = 0; i < kPictureSlots; ++i) block.slots[i] = p.Pictures().Slot(i);
  const auto& buttons = p.Buttons().List();
  block.button_count = static_cast<int32_t>(std::min<size_t>(buttons.size(), kMaxScriptButtons));
  for (int i = 0; i < block.button_count; ++i) {
    const tagSBUTTON& b = buttons[i];
    SaveButtonRecord& r = block.buttons[i];
    CopyField(r.resource, b.resource);
    CopyField(r.label, b.label);
    CopyField(r.target, b.target);
    r.x = static_cast<int16_t>(b.x);
    r.y = static_cast<int16_t>(b.y);
    r.left = static_cast<int16_t>(b.left);
    r.top = static_cast<int16_t>(b.top);
    r.right = static_cast<int16_t>(b.right);
    r.bottom = static_cast<int16_t>(b.bottom);
    r.kind = static_cast<int16_t>(b.kind);
  }
  block.selected_item = p.Menus().selected_item;

  SaveCallRecord current;
  CopyField(current.file, p.FileName());
  current.offset = static_cast<int32_t>(p.Position());
  s.calls.push_back(current);
  for (const tagCALLDATA& call : p.CallStack()) {
    SaveCallRecord r;
    CopyField(r.file, call.file);
    r.offset = static_cast<int32_t>(call.position);
    s.calls.push_back(r);
  }
  block.call_count = static_cast<int32_t>(s.calls.size());
  if (p.Menus().Open1IsOpen()) {
    CopyField(s.menu1.name, p.Menus().Menu1Name());
    s.menu1.shown = p.Menus().Menu1Shown() ? 1 : 0;
    s.menu1.focus = p.Menus().Menu1Focus();
    s.menu1.active = p.Menus().Menu1Shown() ? 1 : 0;
  }
  const auto voice = p.Sound().ReplayReference();
  std::copy_n(voice.begin(), std::min(voice.size(), s.voice.size()), s.voice.begin());
  s.picture_sets = p.Pictures().PictureSetEntries();
  return s;
}

void SaveStateImage::Build(std::optional<std::string_view> summary) {
  TScnPlay& p = player_;
  const bool was_paused = p.Paused();
  p.SetPausedQuietly(true);
  // The thumbnail shows "Msg", which the shell fills with the scene before a save (a save from a
  // menu or a panel would otherwise show the menu); without it, the screen. It is taken before a
  // running effect is completed, which draws into "Msg".
  const TDIBBox* box = p.Compositor();
  const TDIBUnit* scene = p.Pictures().MessageUnit();
  auto thumbnail = std::make_unique<std::array<uint8_t, kThumbnailBytes>>();
  CaptureThumbnail(*thumbnail, scene ? scene : (box ? box->Screen.get() : nullptr));
  if (p.State() == kStateRevealing) p.Windows().CompleteReveal();
  CompletePictureEffects(p);
  tessel::SaveImage image = Capture(summary);
  image.thumbnail = *thumbnail;
  image_ = WriteSaveImage(image);
  p.SetPausedQuietly(was_paused);
}

bool SaveStateImage::SaveState(const std::string& path, std::optional<std::string_view> summary) {
  Build(summary);
  return platform::Files::WriteReplacing(path, image_);
}

// ---- restoring

bool SaveStateImage::RestoreState(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(path);
  if (!bytes) {
    last_error_ = "cannot be read";
    last_load_ = "refused: " + last_error_;
    return false;
  }
  return RestoreImage(*bytes);
}

bool SaveStateImage::CanRestore(const std::string& path, std::string* reason) const {
  const std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(path);
  std::string error;
  if (!bytes) {
    error = "cannot be read";
  } else if (std::optional<tessel::SaveImage> image = ParseSaveImage(*bytes, &error)) {
    error = CheckAgainstArchive(*image);
  }
  if (reason) *reason = error;
  return error.empty();
}

// The file is read, parsed and checked in full before anything of the running game changes. This
// departs on purpose from the usual order (stop everything first, then read): a damaged or foreign
// file is refused and the game goes on as it was.
bool SaveStateImage::RestoreImage(std::span<const uint8_t> bytes) {
  last_error_.clear();
  std::optional<tessel::SaveImage> image = ParseSaveImage(bytes, &last_error_);
  if (image) last_error_ = CheckAgainstArchive(*image);
  if (!image || !last_error_.empty()) {
    last_load_ = "refused: " + last_error_;
    return false;
  }
  Apply(*image);
  last_load_ = "restored";
  return true;
}

std::string SaveStateImage::CheckAgainstArchive(const tessel::SaveImage& image) const {
  TArcLoad* archive = player_.ScenarioArchive();
  if (archive == nullptr) return "no scenario archive";
  for (size_t i = 0; i < image.calls.size(); ++i) {
    const SaveCallRecord& call = image.calls[i];
    const std::string_view file = FieldText(call.file);
    // A stop mark (scene replay) names no file; only pending calls can be one.
    if (file.empty() && i > 0 && call.offset == 0) continue;
    // Opened, not only looked up: the restore stops the running game only for a file it can load.
    const bool opens = archive->OpenEntry(file, false);
    const uint32_t size = archive->EntrySize;
    archive->CloseEntry();
    if (!opens) return "scenario file " + std::string(file) + " cannot be opened";
    if (static_cast<uint32_t>(call.offset) > size) return "position beyond the end of " + std::string(file);
  }
  return {};
}

void SaveStateImage::Apply(const tessel::SaveImage& s) {
  TScnPlay& p = player_;
  // The owner's hooks can tell the restore's own redraws from the story's.
  struct RestoringMark {
    TScnPlay& player;
    explicit RestoringMark(TScnPlay& p) : player(p) { player.SetRestoring(true); }
    ~RestoringMark() { player.SetRestoring(false); }
  } restoring(p);
  p.StopForRestore();
  p.SetSceneName(FieldText(s.title));
  std::copy(s.registers.begin(), s.registers.end(), p.Variables().Registers.begin());
  std::copy(s.flags.begin(), s.flags.end(), p.Variables().Flags.begin());
  std::copy(s.history.begin(), s.history.end(), p.History().Lines().begin());
  p.History().SetIndexes(s.history_write_index, static_cast<int>(s.history_count));
  const SaveStateBlock& block = s.block;
  p.Menus().selected_item = block.selected_item;
  if (TDIBBox* box = p.Compositor()) {
    for (size_t i = 0; i < box->TextPalette.size(); ++i) {
      box->TextPalette[i] = TextColour{s.colours[i * 4], s.colours[i * 4 + 1], s.colours[i * 4 + 2]};
    }
  }

  // The current file and position, then the pending calls (checked to exist before).
  const std::string_view file = FieldText(s.calls.front().file);
  p.RestoreFile(file, static_cast<uint32_t>(s.calls.front().offset));
  for (size_t i = 1; i < s.calls.size(); ++i) {
    p.RestoreCall(std::string(FieldText(s.calls[i].file)), static_cast<uint32_t>(s.calls[i].offset));
  }
  p.PrepareAfterRestore();
  // A frame animation of the game restored into ends; the saved one's frames are not in the file
  // (a game saved in state 16 reads on after its record).
  p.Pictures().EndFrameAnimation();
  // The saved game's picture sets come back before anything that draws from them (overlays, the
  // speaker's name picture); a game stopped since (a return to the title) released them.
  for (const std::string& set : s.picture_sets) p.Pictures().LoadPictureSet(set);
  p.Pictures().RestoreSlots(block.slots);
  // The overlays go onto the background before it is copied to the screen and the windows are
  // drawn over it, as they lay in the saved game; drawn after the windows (the usual order), a
  // still or a set picture would cover them.
  p.Pictures().RestoreOverlays(
      std::vector<OverlayRecord>(block.overlays.begin(), block.overlays.begin() + block.overlay_count));
  p.Pictures().CopyBackgroundToScreen();
  p.Sound().SetReplayReference(s.voice);
  // The windows are drawn over the background now on the screen.
  p.Windows().Restore(block.window_count, block.window_index, block.windows);
  // Menu 1 goes over the restored scene, as it lay over the saved one, with its items as the
  // scenario left them; a menu saved while hidden comes back hidden, still open.
  if (s.menu1.name[0] != 0) p.Menus().Restore1(FieldText(s.menu1.name), s.menu1.shown != 0);
  p.CallFileLoaded();
  DrawChapterName(p.Compositor(), file);
  std::vector<tagSBUTTON> buttons;
  for (int i = 0; i < block.button_count; ++i) {
    const SaveButtonRecord& b = block.buttons[i];
    buttons.push_back(tagSBUTTON{std::string(FieldText(b.resource)), std::string(FieldText(b.label)),
                                 std::string(FieldText(b.target)), b.x, b.y, b.left, b.top, b.right, b.bottom, b.kind,
                                 0});
  }
  p.Buttons().Restore(std::move(buttons));
  const int16_t track = p.Register(kMusicRegister);
  if (track != 0) p.Sound().Music('P', track);
  p.ResumeAfterRestore(RestoredState(block.state));
}

}  // namespace tessel
