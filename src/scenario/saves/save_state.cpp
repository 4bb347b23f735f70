// Save-state image: building and restoring a saved game.
//
// Sections: helpers; capturing and building; restoring (read, check, apply).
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
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/variables.h"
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

}  // namespace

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

SaveStateImage::SaveStateImage(const SaveParts& parts) : parts_(parts) {}
SaveStateImage::~SaveStateImage() = default;

// ---- capturing and building

// The summary: a given text (one record a line), else the text-button names, else the current
// window's page (its records as they lie in the page buffer).
void SaveStateImage::CaptureSummary(std::optional<std::string_view> summary, tessel::SaveImage& s) const {
  s.summary.fill(0);
  s.summary_count = 0;
  const MessageWindows& windows = parts_.windows;
  if (summary) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start <= summary->size();) {
      const size_t end = std::min(summary->find('\n', start), summary->size());
      lines.push_back(summary->substr(start, end - start));
      start = end + 1;
    }
    s.summary_count = PutSummaryRecords(lines, kSummaryTextKind, s.summary);
  } else if (!parts_.buttons.TextButtonNames().empty()) {
    const std::vector<std::string_view> names(parts_.buttons.TextButtonNames().begin(),
                                              parts_.buttons.TextButtonNames().end());
    s.summary_count = PutSummaryRecords(names, kSummaryTextKind, s.summary);
  } else if (windows.Count() > 0 && windows.HasCurrent()) {
    const MessageWindowRecord& rec = windows.Record(windows.CurrentIndex());
    s.summary_count = static_cast<uint8_t>(std::clamp(rec.text_records, 0, kMaxSummaryRecords));
    std::memcpy(s.summary.data(), rec.page.data(), 254);
  }
}

tessel::SaveImage SaveStateImage::Capture(std::optional<std::string_view> summary, const SavedRun& run) {
  tessel::SaveImage s;
  s.date = PackedFileDate(scenario_ ? scenario_->ArchivePath : std::string());
  CopyField(s.title, run.scene);
  CaptureSummary(summary, s);
  const std::array<TextColour, 16> palette = box_ ? box_->TextPalette : DefaultTextPalette();
  for (size_t i = 0; i < palette.size(); ++i) {
    s.colours[i * 4] = palette[i].Red;
    s.colours[i * 4 + 1] = palette[i].Green;
    s.colours[i * 4 + 2] = palette[i].Blue;
  }

  ScenarioVariables& variables = parts_.variables;
  variables.Registers[kMusicRegister] = static_cast<int16_t>(parts_.sound.CurrentTrack());
  std::copy(variables.Registers.begin(), variables.Registers.end(), s.registers.begin());
  std::copy(variables.Flags.begin(), variables.Flags.end(), s.flags.begin());
  Backlog& history = parts_.history;
  s.history_write_index = history.WriteIndex();
  s.history_count = static_cast<uint32_t>(history.Count());
  const auto lines = history.Lines();
  std::copy(lines.begin(), lines.end(), s.history.begin());

  SaveStateBlock& block = s.block;
  MessageWindows& windows = parts_.windows;
  block.window_index = windows.CurrentIndex();
  block.state = run.state;
  block.window_count = windows.Count();
  for (int i = 0; i < kMaxMessageWindows; ++i) block.windows[i] = windows.Record(i);
  const PictureCommands& pictures = parts_.pictures;
  const auto& overlays = pictures.Overlays();
  block.overlay_count = static_cast<int32_t>(std::min<size_t>(overlays.size(), kMaxOverlays));
  for (int i = 0; i < block.overlay_count; ++i) block.overlays[i] = overlays[i];
  for (int i = 0; i < kPictureSlots; ++i) block.slots[i] = pictures.Slot(i);
  const auto& buttons = parts_.buttons.List();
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
  const ScriptMenus& menus = parts_.menus;
  block.selected_item = menus.selected_item;

  SaveCallRecord current;
  CopyField(current.file, run.file);
  current.offset = static_cast<int32_t>(run.position);
  s.calls.push_back(current);
  for (const tagCALLDATA& call : run.calls) {
    SaveCallRecord r;
    CopyField(r.file, call.file);
    r.offset = static_cast<int32_t>(call.position);
    s.calls.push_back(r);
  }
  block.call_count = static_cast<int32_t>(s.calls.size());
  if (menus.Open1IsOpen()) {
    CopyField(s.menu1.name, menus.Menu1Name());
    s.menu1.shown = menus.Menu1Shown() ? 1 : 0;
    s.menu1.focus = menus.Menu1Focus();
    s.menu1.active = menus.Menu1Shown() ? 1 : 0;
  }
  const auto voice = parts_.sound.ReplayReference();
  std::copy_n(voice.begin(), std::min(voice.size(), s.voice.size()), s.voice.begin());
  s.picture_sets = pictures.PictureSetEntries();
  return s;
}

std::unique_ptr<SaveThumbnail> SaveStateImage::TakeThumbnail() const {
  const TDIBUnit* scene = parts_.pictures.MessageUnit();
  auto thumbnail = std::make_unique<SaveThumbnail>();
  CaptureThumbnail(*thumbnail, scene ? scene : (box_ ? box_->Screen.get() : nullptr));
  return thumbnail;
}

void SaveStateImage::Build(std::optional<std::string_view> summary, const SavedRun& run,
                           const SaveThumbnail& thumbnail) {
  tessel::SaveImage image = Capture(summary, run);
  image.thumbnail = thumbnail;
  image_ = WriteSaveImage(image);
}

bool SaveStateImage::Write(const std::string& path) const { return platform::Files::WriteReplacing(path, image_); }

// ---- restoring

std::optional<tessel::SaveImage> SaveStateImage::Refuse(std::string reason) {
  last_error_ = std::move(reason);
  last_load_ = "refused: " + last_error_;
  return std::nullopt;
}

std::optional<tessel::SaveImage> SaveStateImage::Read(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(path);
  if (!bytes) return Refuse("cannot be read");
  return Check(*bytes);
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
std::optional<tessel::SaveImage> SaveStateImage::Check(std::span<const uint8_t> bytes) {
  std::string error;
  std::optional<tessel::SaveImage> image = ParseSaveImage(bytes, &error);
  if (image) error = CheckAgainstArchive(*image);
  if (!image || !error.empty()) return Refuse(std::move(error));
  last_error_.clear();
  return image;
}

std::string SaveStateImage::CheckAgainstArchive(const tessel::SaveImage& image) const {
  TArcLoad* archive = scenario_;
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

void SaveStateImage::ApplyStored(const tessel::SaveImage& s) {
  std::copy(s.registers.begin(), s.registers.end(), parts_.variables.Registers.begin());
  std::copy(s.flags.begin(), s.flags.end(), parts_.variables.Flags.begin());
  std::copy(s.history.begin(), s.history.end(), parts_.history.Lines().begin());
  parts_.history.SetIndexes(s.history_write_index, static_cast<int>(s.history_count));
  parts_.menus.selected_item = s.block.selected_item;
  if (box_ != nullptr) {
    for (size_t i = 0; i < box_->TextPalette.size(); ++i) {
      box_->TextPalette[i] = TextColour{s.colours[i * 4], s.colours[i * 4 + 1], s.colours[i * 4 + 2]};
    }
  }
}

void SaveStateImage::ApplyScene(const tessel::SaveImage& s) {
  const SaveStateBlock& block = s.block;
  PictureCommands& pictures = parts_.pictures;
  // A frame animation of the game restored into ends; the saved one's frames are not in the file
  // (a game saved in state 16 reads on after its record).
  pictures.EndFrameAnimation();
  // The saved game's picture sets come back before anything that draws from them (overlays, the
  // speaker's name picture); a game stopped since (a return to the title) released them.
  for (const std::string& set : s.picture_sets) pictures.LoadPictureSet(set);
  pictures.RestoreSlots(block.slots);
  // The overlays go onto the background before it is copied to the screen and the windows are
  // drawn over it, as they lay in the saved game; drawn after the windows (the usual order), a
  // still or a set picture would cover them.
  pictures.RestoreOverlays(
      std::vector<OverlayRecord>(block.overlays.begin(), block.overlays.begin() + block.overlay_count));
  pictures.CopyBackgroundToScreen();
  parts_.sound.SetReplayReference(s.voice);
  // The windows are drawn over the background now on the screen.
  parts_.windows.Restore(block.window_count, block.window_index, block.windows);
}

void SaveStateImage::ApplyMenu(const tessel::SaveImage& s) {
  // Menu 1 goes over the restored scene, as it lay over the saved one, with its items as the
  // scenario left them; a menu saved while hidden comes back hidden, still open.
  if (s.menu1.name[0] != 0) parts_.menus.Restore1(FieldText(s.menu1.name), s.menu1.shown != 0);
}

void SaveStateImage::ApplyButtons(const tessel::SaveImage& s) {
  const SaveStateBlock& block = s.block;
  DrawChapterName(box_, FieldText(s.calls.front().file));
  std::vector<tagSBUTTON> buttons;
  for (int i = 0; i < block.button_count; ++i) {
    const SaveButtonRecord& b = block.buttons[i];
    buttons.push_back(tagSBUTTON{std::string(FieldText(b.resource)), std::string(FieldText(b.label)),
                                 std::string(FieldText(b.target)), b.x, b.y, b.left, b.top, b.right, b.bottom, b.kind,
                                 0});
  }
  parts_.buttons.Restore(std::move(buttons));
  const int16_t track = parts_.variables.Registers[kMusicRegister];
  if (track != 0) parts_.sound.Music('P', track);
}

}  // namespace tessel
