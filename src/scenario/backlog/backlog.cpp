// History ring of the last 256 lines and the backlog view over the dimmed scene: its lines, voice
// frames with hover and replay, the scroll bar, and the wheel, keys and clicks that steer it.
#include "scenario/backlog/backlog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/text.h"
#include "formats/dib_unit.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/input.h"
#include "scenario/backlog/backlog_scroll_bar.h"
#include "scenario/sound/scenario_sound.h"

namespace tessel {
namespace {

constexpr size_t kMaxSpeakerName = 58;

}  // namespace

Backlog::Backlog(ScenarioSound& sound, const Point& pointer) : sound_(sound), pointer_(pointer) {}
Backlog::~Backlog() = default;

void Backlog::AttachArchives(TArcLoad* resource, TArcLoad* resource2) {
  resource_ = resource;
  resource2_ = resource2;
}

BacklogRequests Backlog::TakeRequests() { return std::exchange(requests_, {}); }

void Backlog::Add(std::span<const uint8_t> line) {
  auto& slot = lines_[write_index_ % kHistoryLines];
  slot.fill(0);
  if (!line.empty()) std::memcpy(slot.data(), line.data(), std::min(line.size(), kHistoryLineSize));
  write_index_ = (write_index_ + 1) % kHistoryLines;
  count_ = std::min(count_ + 1, kHistoryLines);
}

void Backlog::AddText(std::string_view text) {
  const size_t len = Cp932CutLength(text, kHistoryLineSize - 1);
  Add(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), len));
}

void Backlog::AddPageSeparator() {
  static constexpr uint8_t kSlash[] = {'/'};
  Add(kSlash);
}

void Backlog::AddSpeaker(std::string_view name, std::span<const uint8_t> voice) {
  // A voice is attached when the last four bytes of its reference are not all zero.
  const bool has_voice = voice.size() >= kVoiceReferenceSize &&
                         std::any_of(voice.begin() + 16, voice.begin() + 20, [](uint8_t b) { return b != 0; });
  // "%【" name "】", a zero byte, then "#" and the reference: 7 bytes around the name.
  constexpr size_t kAroundName = 7;
  // A loose file's whole name goes with the reference when the line can hold it.
  const size_t reference_size =
      has_voice && voice.size() <= kHistoryLineSize - kAroundName ? voice.size() : kVoiceReferenceSize;
  // Fix: a voiced line's name is cut so that the reference still fits the 64-byte line; a name of up
  // to 58 bytes would push it out and the line could not be replayed.
  const size_t max_name =
      has_voice ? std::min(kMaxSpeakerName, kHistoryLineSize - kAroundName - reference_size) : kMaxSpeakerName;
  std::array<uint8_t, kHistoryLineSize> line{};
  size_t p = 0;
  line[p++] = '%';
  line[p++] = 0x81;  // "【"
  line[p++] = 0x79;
  const size_t len = Cp932CutLength(name, max_name);
  if (len > 0) std::memcpy(line.data() + p, name.data(), len);
  p += len;
  line[p++] = 0x81;  // "】"
  line[p++] = 0x7A;
  line[p++] = 0;
  if (has_voice) {
    line[p++] = '#';
    std::memcpy(line.data() + p, voice.data(), reference_size);
  }
  Add(line);
}

void Backlog::Clear() {
  for (auto& line : lines_) line.fill(0);
  write_index_ = 0;
  count_ = 0;
  scroll_ = 0;
}

std::optional<std::span<const uint8_t, kHistoryLineSize>> Backlog::Line(int i) const {
  if (count_ == 0 || i < 0 || i >= count_) return std::nullopt;
  const uint32_t slot = (write_index_ + kHistoryLines - count_ + static_cast<uint32_t>(i)) % kHistoryLines;
  return std::span<const uint8_t, kHistoryLineSize>(lines_[slot]);
}

void Backlog::SetIndexes(uint32_t write_index, int count) {
  write_index_ = write_index % kHistoryLines;
  count_ = std::clamp(count, 0, kHistoryLines);
}

// ---- view

namespace {

constexpr const char* kScrollBarSet = "Data\\VscrBar.mbf";
constexpr int kViewTop = 8;        // the view's text starts here
constexpr int kViewWidening = 50;  // pixels added to the right of the layout's area
constexpr int kTextIndent = 25;    // text lines sit right of their speaker
constexpr int kButtonInset = 8;    // voice frame left of the layout's x, and below its text
constexpr int kButtonRight = 668;
constexpr int kFrameCorner = 32;
constexpr int kFrameWidth = 2;
constexpr uint32_t kFrameColour = 0xFF0000;  // 0x00BBGGRR: blue
constexpr uint32_t kHoverColour = 0xFFFF00;  // cyan
constexpr int16_t kSpeakerLineColour = 9;
constexpr int16_t kTextLineColour = 7;
constexpr int16_t kPlainColour = 15;

std::string_view LineText(std::span<const uint8_t, kHistoryLineSize> line, size_t from) {
  const char* start = reinterpret_cast<const char*>(line.data()) + from;
  const void* zero = std::memchr(start, 0, kHistoryLineSize - from);
  return std::string_view(start, zero ? static_cast<const char*>(zero) - start : kHistoryLineSize - from);
}

// The voice reference of a speaker line: after the name's zero byte, "#" and 20 bytes, or for a
// loose file's voice whose name goes on past them, up to and with the name's zero byte.
std::optional<std::span<const uint8_t>> SpeakerVoice(std::span<const uint8_t, kHistoryLineSize> line) {
  const size_t name_end = 1 + LineText(line, 1).size();  // the zero byte after "】"
  // "#" and the whole reference must end within the line (restored lines can hold any bytes).
  if (name_end + 2 + kVoiceReferenceSize > kHistoryLineSize) return std::nullopt;
  if (line[name_end + 1] != '#') return std::nullopt;
  const auto reference = std::span<const uint8_t>(line).subspan(name_end + 2);
  size_t size = kVoiceReferenceSize;
  if (reference[kVoiceSourceOffset] == kVoiceLooseFile &&
      std::find(reference.begin() + kVoiceClipOffset, reference.begin() + kVoiceReferenceSize, uint8_t{0}) ==
          reference.begin() + kVoiceReferenceSize) {
    const auto zero = std::find(reference.begin() + kVoiceReferenceSize, reference.end(), uint8_t{0});
    if (zero != reference.end()) size = static_cast<size_t>(zero - reference.begin()) + 1;
  }
  return reference.first(size);
}

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

std::optional<std::vector<uint8_t>> Backlog::FindVoice(std::span<const uint8_t> prefix) const {
  for (int i = count_ - 1; i >= 0; --i) {
    const auto line = Line(i);
    if (!line || (*line)[0] != '%') continue;
    const auto voice = SpeakerVoice(*line);
    if (voice && voice->size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), voice->begin()))
      return std::vector<uint8_t>(voice->begin(), voice->end());
  }
  return std::nullopt;
}

BacklogScrollBar& Backlog::ScrollBar() {
  if (!bar_) {
    TDIBBox* box = box_;
    // A menu from the main resource archive, else the second one; the plain bar when neither holds
    // the set or the set lacks the bar's items.
    std::unique_ptr<BacklogScrollBar> bar;
    if (box != nullptr) {
      bar = MakeMenuBacklogScrollBar(box, OpenMenuFromArchives(*box, resource_, resource2_, kScrollBarSet));
    }
    SetScrollBar(bar ? std::move(bar) : MakePlainBacklogScrollBar(box));
  }
  return *bar_;
}

void Backlog::SetScrollBar(std::unique_ptr<BacklogScrollBar> bar) {
  bar_ = std::move(bar);
  bar_->OnEvent = [this](int event) { OnScrollEvent(event); };
  bar_->OnSound = [this](int event) { sound_.MenuSound(event); };
}

bool Backlog::EnsureUnits() {
  TDIBBox* box = box_;
  if (box == nullptr || !box->Screen) return false;
  for (auto* unit : {&scene_, &dimmed_}) {
    if (*unit && (*unit)->Width == box->Screen->Width && (*unit)->Height == box->Screen->Height) continue;
    *unit = std::make_unique<TDIBUnit>();
    (*unit)->CreateBlank(box->Screen->Width, box->Screen->Height, 24);
  }
  return true;
}

void Backlog::ForceClosed() {
  if (bar_) bar_->SetShown(false);
  if (layout_ != nullptr) {
    layout_->Y = saved_layout_y_;
    layout_->Rect = saved_layout_rect_;
  }
  layout_ = nullptr;
  buttons_.clear();
  open_ = false;
}

void Backlog::BeginOpen(TDIBUnit* background) {
  if (!CanOpen()) return;
  saved_voice_.assign(sound_.ReplayReference().begin(), sound_.ReplayReference().end());
  buttons_.clear();
  key_focus_ = false;

  TDIBBox* box = box_;
  layout_ = box != nullptr ? box->FindLayout("History") : nullptr;
  const bool drawn = EnsureUnits() && layout_ != nullptr;
  if (drawn) {
    // The layout is shared with the frameless message window: its place comes back on closing.
    saved_layout_y_ = layout_->Y;
    saved_layout_rect_ = layout_->Rect;
    layout_->Y = kViewTop;
    box->ComputeLayoutRect(layout_);
    layout_->Rect.right += kViewWidening;
    TDIBUnit* screen = box->Screen.get();
    box->CopyAll(scene_.get(), screen);
    box->DarkenRect(screen, background != nullptr ? background : scene_.get(), 0, 0, screen->Width - 1,
                    screen->Height - 1);
    box->CopyAll(dimmed_.get(), screen);
    screen->AddDirtyEdges(0, 0, screen->Width - 1, screen->Height - 1);
  } else {
    layout_ = nullptr;
  }
}

BacklogRequests Backlog::FinishOpen() {
  if (!CanOpen()) return {};
  open_ = true;

  BacklogScrollBar& bar = ScrollBar();
  const int rows = layout_ != nullptr ? layout_->Rows : 0;
  // Fix: fewer lines than rows give the range 0 .. 0, never a maximum below the minimum.
  bar.SetRange(0, std::max(0, count_ - rows));
  bar.SetPosition(bar.Maximum());
  scroll_ = bar.Position();
  bar.SetBackground(layout_ != nullptr ? dimmed_.get() : nullptr);
  bar.SetShown(true);
  Render();
  return TakeRequests();
}

void Backlog::Render() {
  TDIBBox* box = box_;
  if (box == nullptr || layout_ == nullptr || !dimmed_) {
    requests_.redraw = true;
    return;
  }
  TDIBUnit* screen = box->Screen.get();
  // A text line wider than the view runs under the scroll bar, so the back is restored to the right
  // edge of the screen and the bar drawn again over the text.
  const Rect area{layout_->Rect.left, layout_->Rect.top, screen->Width, layout_->Rect.bottom};
  box->CopyRect(screen, area.left, area.top, dimmed_.get(), area.left, area.top, area.right - area.left,
                area.bottom - area.top);
  box->SetPen(kPenSolid, kFrameWidth, kFrameColour);
  box->SetHollowBrush();
  buttons_.clear();
  const int line_height = layout_->LineGap + layout_->Font.CharHeight();
  box->StartText(layout_, 0, "");
  std::optional<BacklogVoiceButton> pending;
  for (int i = scroll_; i < std::min(count_, scroll_ + layout_->Rows); ++i) {
    const auto line = *Line(i);
    if (line[0] == '/') {
      // The end of a paragraph closes the voice frame opened by its speaker line.
      box->NewLine(layout_);
      if (pending) {
        pending->rect.bottom = layout_->PenY - line_height - kButtonInset;
        pending->state = 1;
        DrawFrame(*pending, kFrameColour);
        buttons_.push_back(*pending);
        pending.reset();
      }
      continue;
    }
    const bool speaker = line[0] == '%';
    layout_->TextColour = speaker ? kSpeakerLineColour : kTextLineColour;
    const std::string_view text = LineText(line, speaker ? 1 : 0);
    if (!text.empty()) {
      // The stored text keeps its markup ("/c", "/p", link and ruby groups), which DrawText passes over.
      layout_->Text.assign(text);
      layout_->PenX += speaker ? 0 : kTextIndent;
      box->DrawText(screen, layout_);
    }
    box->NewLine(layout_);
    if (speaker) {
      if (const auto voice = SpeakerVoice(line)) {
        pending = BacklogVoiceButton{i, 0, *voice, Rect{}};
        pending->rect = Rect{layout_->X + kButtonInset, layout_->PenY - line_height + 2, kButtonRight, 0};
      }
    }
  }
  layout_->TextColour = kPlainColour;
  if (bar_) bar_->Draw();
  if (key_focus_) {
    RestoreKeyFocus();
  } else {
    Hover(pointer_.x, pointer_.y);
  }
  requests_.redraw = true;
}

void Backlog::DrawFrame(const BacklogVoiceButton& button, uint32_t colour) {
  TDIBBox* box = box_;
  if (box == nullptr) return;
  box->SetPen(kPenSolid, kFrameWidth, colour);
  box->RoundRect(button.rect, kFrameCorner, kFrameCorner);
}

int Backlog::HoveredButton() const {
  const auto it = std::find_if(buttons_.begin(), buttons_.end(), [](const auto& b) { return b.state == 2; });
  return it != buttons_.end() ? static_cast<int>(it - buttons_.begin()) : -1;
}

void Backlog::Hover(int x, int y) {
  const auto it = std::find_if(buttons_.begin(), buttons_.end(),
                               [x, y](const auto& b) { return b.state != 0 && Inside(b.rect, x, y); });
  Highlight(it != buttons_.end() ? static_cast<int>(it - buttons_.begin()) : -1);
}

void Backlog::Highlight(int index) {
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    BacklogVoiceButton& button = buttons_[static_cast<size_t>(i)];
    if (button.state == 0) continue;
    const int state = i == index ? 2 : 1;
    if (button.state == state) continue;
    button.state = state;
    DrawFrame(button, state == 2 ? kHoverColour : kFrameColour);
    requests_.redraw = true;
  }
}

void Backlog::MoveKeyFocus(int step) {
  const int count = static_cast<int>(buttons_.size());
  if (count == 0) return;
  const int current = HoveredButton();
  // From no highlight, forward starts at the top frame and back at the bottom one.
  const int index = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
  key_focus_ = true;
  key_focus_line_ = buttons_[static_cast<size_t>(index)].line;
  Highlight(index);
}

void Backlog::RestoreKeyFocus() {
  int best = -1;
  for (int i = 0; i < static_cast<int>(buttons_.size()); ++i) {
    const int distance = std::abs(buttons_[static_cast<size_t>(i)].line - key_focus_line_);
    if (best < 0 || distance < std::abs(buttons_[static_cast<size_t>(best)].line - key_focus_line_)) best = i;
  }
  if (best >= 0) key_focus_line_ = buttons_[static_cast<size_t>(best)].line;
  Highlight(best);
}

void Backlog::ReplayHovered() {
  const int hovered = HoveredButton();
  if (hovered < 0) return;
  // The line's voice plays without becoming the last voice, which replay after the view closes (and
  // a save) still names.
  sound_.ReplayVoice(buttons_[hovered].voice);
}

void Backlog::OnScrollEvent(int event) {
  switch (event) {
    case kScrollDownOneLine:
      ScrollBy(1);
      break;
    case kScrollUpOneLine:
      ScrollBy(-1);
      break;
    case kScrollDragged:
      if (bar_ && bar_->Position() != scroll_) {
        scroll_ = bar_->Position();
        Render();
      }
      break;
    case kScrollClose:
      CloseView();
      break;
    default:
      break;
  }
}

BacklogRequests Backlog::Close() {
  CloseView();
  return TakeRequests();
}

void Backlog::CloseView() {
  if (!open_) return;
  sound_.SetReplayReference(saved_voice_);
  TDIBBox* box = box_;
  if (box != nullptr && layout_ != nullptr && scene_) {
    box->CopyAll(box->Screen.get(), scene_.get());
    box->Screen->AddDirtyEdges(0, 0, box->Screen->Width - 1, box->Screen->Height - 1);
  }
  ForceClosed();  // bar hidden, layout put back
  requests_.closed = true;
  requests_.redraw = true;
}

void Backlog::ScrollBy(int lines) {
  if (!open_) return;
  const int last = bar_ ? bar_->Maximum() : 0;
  const int position = std::clamp(scroll_ + lines, 0, std::max(0, last));
  if (position == scroll_) return;
  scroll_ = position;
  if (bar_) bar_->SetPosition(scroll_);
  Render();
}

BacklogRequests Backlog::ScrollUp() {
  ScrollBy(-1);
  return TakeRequests();
}

BacklogRequests Backlog::ScrollDown() {
  ScrollBy(1);
  return TakeRequests();
}

BacklogRequests Backlog::MouseMove(int x, int y) {
  if (!open_) return {};
  // The pointer moved: it decides the highlight again.
  key_focus_ = false;
  if (bar_ && bar_->MouseMove(x, y)) {
    requests_.redraw = true;
  } else {
    Hover(x, y);
  }
  return TakeRequests();
}

BacklogRequests Backlog::MouseDown(int button, int x, int y) {
  if (!open_) return {};
  if (bar_ && bar_->MouseDown(button, x, y)) {
    requests_.redraw = true;
  } else if (button == 0) {
    ReplayHovered();
  } else if (button == 1) {
    CloseView();
  }
  return TakeRequests();
}

BacklogRequests Backlog::MouseUp(int button, int x, int y) {
  if (bar_) bar_->MouseUp();
  return TakeRequests();
}

std::optional<BacklogRequests> Backlog::KeyDown(int key) {
  if (!open_) return std::nullopt;
  namespace vk = platform::vk;
  const int page = layout_ != nullptr ? std::max(1, layout_->Rows) : 1;
  switch (key) {
    case vk::kUp:
      ScrollBy(-1);
      break;
    case vk::kDown:
      ScrollBy(1);
      break;
    case vk::kPageUp:
      ScrollBy(-page);
      break;
    case vk::kPageDown:
      ScrollBy(page);
      break;
    case vk::kLeft:
      MoveKeyFocus(-1);
      break;
    case vk::kRight:
    case vk::kTab:
      MoveKeyFocus(1);
      break;
    case vk::kEnter:
      ReplayHovered();
      break;
    case vk::kEscape:
    case vk::kBackspace:
      CloseView();
      break;
    default:
      break;
  }
  return TakeRequests();
}

}  // namespace tessel
