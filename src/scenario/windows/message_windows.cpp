// Message windows: window records and page buffers, selecting and closing windows, text and
// speaker records, hiding and showing, redrawing, and the window's pictures (frame, name box, face).
//
// Sections: helpers; records; selecting and closing; text, line ends and speakers; the window's
// pictures; hiding and redrawing.
#include "scenario/windows/message_windows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/fixed_field.h"
#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/pictures/picture_commands.h"

namespace tessel {
namespace {

constexpr uint8_t kOpText = 0x09;
constexpr uint8_t kOpSpeaker = '%';
constexpr size_t kMaxStoredText = 252;  // a stored record must fit its length byte
constexpr int32_t kShadowMargin = 2;    // glyph shadows reach one pixel beyond a text area

// "【" + name + "】" in CP932, cut to fit a 64-byte field with its zero byte.
std::string SpeakerText(std::string_view name) {
  std::string out = "\x81\x79";
  size_t keep = 0;
  while (keep < name.size()) {
    size_t step = IsCp932LeadByte(static_cast<unsigned char>(name[keep])) && keep + 1 < name.size() ? 2 : 1;
    if (keep + step > 63 - 4) break;
    keep += step;
  }
  out.append(name.substr(0, keep));
  out += "\x81\x7A";
  return out;
}

const std::string& SubWindowName() {
  static const std::string name = Utf8ToCp932("サブ").value_or("");
  return name;
}

const std::string& NameBoxSuffix() {
  static const std::string suffix = Utf8ToCp932("名前").value_or("");
  return suffix;
}

constexpr std::string_view kNamesSet = "NAMES";
constexpr std::string_view kBackgroundUnit = "Bg";

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

Rect Grow(const Rect& r, int32_t by) { return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

Rect UnitArea(const TDIBUnit& unit, int32_t x, int32_t y) { return Rect{x, y, x + unit.Width, y + unit.Height}; }

}  // namespace

// ---- records

bool MessageWindowRecord::AppendRecord(std::span<const uint8_t> record) {
  // Checking page_end against the size first keeps the unsigned subtraction from wrapping. On
  // false nothing is copied and page_end stays as it was.
  if (page_end > page.size() || record.size() > page.size() - page_end) return false;
  std::memcpy(page.data() + page_end, record.data(), record.size());
  page_end += static_cast<uint32_t>(record.size());
  return true;
}

// Every window's touched area starts as TDIBUnit::kAllTouched, and a freed slot gets that value
// back. RedrawFrame clips the part it looks at by this area.
MessageWindows::MessageWindows(const WindowParts& parts) : parts_(parts) { touched_.fill(TDIBUnit::kAllTouched); }
MessageWindows::~MessageWindows() = default;

// Hands over the requests gathered so far and leaves a default set behind, so each request reaches
// the caller once.
WindowRequests MessageWindows::TakeRequests() { return std::exchange(requests_, {}); }

// Returns null when there is no box or the box has no screen. Every drawing path checks this, so
// window state still changes without a screen. A non-null BoxOf or CurrentBox result implies this
// is non-null.
TDIBBox* MessageWindows::Compositor() const { return box_ != nullptr && box_->Screen != nullptr ? box_ : nullptr; }

// Bounded by count_, not by the array size; the layout is found through the record's box_id.
tagTXTLAYOUT* MessageWindows::BoxOf(int index) const {
  TDIBBox* box = Compositor();
  if (box == nullptr || index < 0 || index >= count_) return nullptr;
  return box->LayoutAt(records_[index].box_id);
}

tagTXTLAYOUT* MessageWindows::CurrentBox() const { return HasCurrent() ? BoxOf(current_) : nullptr; }

// shown_text_ and reveal_complete_ are left alone; callers that need them cleared do it
// themselves.
void MessageWindows::ClearPageState() {
  reveal_text_.clear();
  reveal_index_ = 0;
  reveal_base_ = 0;
  reveal_record_ = -1;
  line_count_ = 0;
  column_ = 0;
  pending_newline_ = false;
  link_left_ = 0;
  link_word_.clear();
  link_areas_.clear();
}

// records_, count_ and current_ survive this; Reset and Restore replace them afterwards. It must
// run before they do, because BoxOf reads records_[i].box_id.
void MessageWindows::ReleaseWindows() {
  for (int i = 0; i < count_; ++i) {
    if (tagTXTLAYOUT* box = BoxOf(i)) {
      box->FaceUnit.reset();
      box->NameText.clear();
      box->NamePicture = nullptr;
      box->InUse = false;
    }
  }
  for (auto& name : names_) name.clear();
  // Frame pictures grabbed for the windows of the old game show its screen; they go too.
  for (auto& frame : frames_) frame.reset();
  touched_.fill(TDIBUnit::kAllTouched);
  frameless_ = false;
  visible_ = false;
  speaker_.clear();
  ClearPageState();
  shown_text_.clear();
  name_area_ = {};
  face_area_ = {};
  hidden_screen_.reset();
}

// PrepareCursors runs before Select(""), which rebuilds slot 0 (count_ becomes 1) on the first
// text box.
void MessageWindows::Reset() {
  ReleaseWindows();
  records_ = {};
  count_ = 0;
  current_ = 0;
  text_color_ = kDefaultTextColor;
  decor_dirty_ = false;
  PrepareCursors();
  Select("");
}

// Builds the stored form [length][opcode][text][0]. For example, "abc" becomes {6, opcode, 'a',
// 'b', 'c', 0}; the cut to 252 bytes keeps 252 + 3 = 255 inside the length byte. text_records is
// counted even when the page is full. reveal_record_ holds the offset of a stored text record, or
// -1 when it did not fit, so LayOutPage then finds no record being revealed. Callers make sure a
// window exists before calling.
void MessageWindows::StoreRecord(uint8_t opcode, std::string_view text) {
  text = text.substr(0, kMaxStoredText);
  std::vector<uint8_t> record;
  record.reserve(text.size() + 3);
  record.push_back(static_cast<uint8_t>(text.size() + 3));
  record.push_back(opcode);
  record.insert(record.end(), text.begin(), text.end());
  record.push_back(0);
  MessageWindowRecord& rec = Current();
  const uint32_t at = rec.page_end;
  const bool stored = rec.AppendRecord(record);
  ++rec.text_records;
  if (opcode == kOpText) reveal_record_ = stored ? at : -1;
}

// ---- selecting and closing

void MessageWindows::SelectRecord(std::string_view argument) {
  // A frameless window's text lies straight on the screen, so the whole background is put back
  // before switching. An argument like "-Main" closes the window named "Main" instead of selecting
  // it.
  if (frameless_) RestoreBackground(nullptr);
  if (!argument.empty() && argument[0] == '-') {
    Close(argument.substr(1));
  } else {
    Select(argument);
  }
}

// Select never adds a slot: it rebuilds the current one, and count_ only goes from 0 to 1 here.
// The record is reset whole, so its page, flags, speaker and face are gone. The slot's name comes
// from the layout found, else from the argument as given.
void MessageWindows::Select(std::string_view name) {
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = nullptr;
  if (box != nullptr) {
    if (!name.empty()) layout = box->FindLayout(name);
    // An unknown name falls back to the first text box.
    if (layout == nullptr) layout = box->LayoutAt(0);
  }
  frameless_ = false;
  if (layout != nullptr) {
    layout->NameText.clear();
    layout->NamePicture = nullptr;
    layout->FaceUnit.reset();
    layout->CharIndex = 0;
    layout->InUse = true;
    frameless_ = layout->Frame == nullptr;
    if (!frameless_) {
      // For a framed window, animations restore from the background picture.
      if (TDIBUnit* bg = Background()) box->AnimBackground = bg;
    }
    box->CurrentLayout = layout;
    box->CurrentLayoutIndex = layout->Id;
  }
  if (count_ == 0) {
    current_ = 0;
    count_ = 1;
  }
  MessageWindowRecord& rec = Current();
  rec = MessageWindowRecord{};
  rec.box_id = layout != nullptr ? layout->Id : -1;
  rec.index = static_cast<int16_t>(current_);
  rec.page_end = 0;
  names_[current_] = layout != nullptr ? layout->Name : std::string(name);
  ClearPageState();
  decor_dirty_ = true;
}

// Only the first window with the name is closed. The slots behind it move down one and are
// renumbered, and the last slot is emptied. For example, with count 3 and current 2, closing slot
// 0 leaves count 2 and current 1.
void MessageWindows::Close(std::string_view name) {
  for (int i = 0; i < count_; ++i) {
    if (names_[i] != name) continue;
    if (TDIBBox* box = Compositor(); box != nullptr) {
      if (tagTXTLAYOUT* layout = BoxOf(i)) {
        // The window disappears: the background comes back over its frame (or its text area).
        Rect area = layout->Frame != nullptr ? UnitArea(*layout->Frame, layout->FrameX, layout->FrameY)
                                             : Grow(layout->Rect, kShadowMargin);
        RestoreBackground(&area);
        if (tagTXTLAYOUT* name_box = NameBox(layout)) {
          Rect name_area = Grow(name_box->Rect, kShadowMargin);
          RestoreBackground(&name_area);
        }
        layout->InUse = false;
        layout->FaceUnit.reset();
        layout->NamePicture = nullptr;
        layout->NameText.clear();
      }
    }
    for (int j = i; j + 1 < count_; ++j) {
      records_[j] = records_[j + 1];
      records_[j].index = static_cast<int16_t>(j);
      names_[j] = std::move(names_[j + 1]);
      frames_[j] = std::move(frames_[j + 1]);
      touched_[j] = touched_[j + 1];
    }
    --count_;
    records_[count_] = MessageWindowRecord{};
    names_[count_].clear();
    frames_[count_].reset();
    touched_[count_] = TDIBUnit::kAllTouched;
    // Only the reveal of the closed window is dropped; nothing of the window that becomes current
    // is laid out again here.
    if (current_ == i) {
      // The closed window's text and layout state go with it.
      reveal_text_.clear();
      reveal_index_ = 0;
      reveal_record_ = -1;
      column_ = 0;
      pending_newline_ = false;
      link_left_ = 0;
      link_areas_.clear();
      name_area_ = {};
      face_area_ = {};
    }
    if (current_ > i) --current_;
    // Closing the last slot while it was current moves current to the new last one, or to 0 when
    // none is left.
    if (current_ >= count_) current_ = std::max(0, count_ - 1);
    tagTXTLAYOUT* now = CurrentBox();
    // With no window left, CurrentBox is null and the state counts as framed.
    frameless_ = now != nullptr && now->Frame == nullptr;
    Redraw();
    return;
  }
}

void MessageWindows::CloseSubWindow() { Close(SubWindowName()); }

// ---- text, line ends and speakers

void MessageWindows::BeginMessage() {
  // Setting text_records to 0 makes the next ShowText open a new page; a frameless window keeps
  // adding to its page.
  if (count_ == 0) Select("");
  if (!frameless_) Current().text_records = 0;
}

// On a window's first page the whole frame is drawn and the caller is told the window appeared.
// Later pages try RedrawFrame, which puts back only what was drawn over the frame, and fall back
// to a full DrawFrame. A frameless window gets the whole screen's background back.
void MessageWindows::StartPage(std::string_view first_text) {
  parts_.buttons.ReleaseHotZones();
  link_left_ = 0;
  link_word_.clear();
  link_areas_.clear();
  MessageWindowRecord& rec = Current();
  if (!frameless_) {
    if (!(rec.flags & kWindowFrameDrawn)) {
      DrawFrame(current_);
      visible_ = true;
      requests_.status_dirty = true;
      requests_.window_drawn = true;
      requests_.skip_or_auto_changed = true;
      requests_.visibility = visible_;
    } else {
      if (!RedrawFrame(current_)) DrawFrame(current_);
      visible_ = true;
    }
  } else {
    RestoreBackground(nullptr);
    requests_.file_loaded = true;
    visible_ = true;
    requests_.recompute_hover = true;
  }
  requests_.take_reveal_speed = true;
  // The old records are emptied here, so reveal_record_ no longer points at anything and is
  // cleared.
  rec.flags = (rec.flags & ~kWindowPageEnded) | kWindowFrameDrawn;
  rec.ClearPage();
  reveal_record_ = -1;
  ResetPen(first_text);
  shown_text_.clear();
  decor_dirty_ = true;
}

// Any link word still open from the last text is finished first. StartPage then releases all hot
// zones, and only after it does the record land on the emptied page. The reveal restarts at byte 0
// with reveal_counter_ 0.
void MessageWindows::ShowText(std::string_view text) {
  if (count_ == 0) Select("");
  FinishLink();
  if (Current().text_records == 0) StartPage(text);
  StoreRecord(kOpText, text);
  reveal_text_ = std::string(text);
  reveal_index_ = 0;
  reveal_base_ = 0;
  reveal_complete_ = false;
  if (tagTXTLAYOUT* box = CurrentBox()) {
    box->Text = reveal_text_;
    box->CharIndex = 0;
  }
  reveal_counter_ = 0;
  Redraw();
}

// After a "/n" this returns false once, using up no_wait; otherwise, and when there is no window,
// it returns true. In every case where a window exists, the page is marked ended.
bool MessageWindows::EndLine() {
  if (count_ == 0) return true;
  MessageWindowRecord& rec = Current();
  rec.flags |= kWindowPageEnded;
  if (rec.no_wait) {
    rec.no_wait = 0;
    return false;
  }
  return true;
}

void MessageWindows::Speaker(std::string_view name, std::string_view face) {
  if (count_ == 0) Select("");
  MessageWindowRecord& rec = Current();
  tagTXTLAYOUT* box = CurrentBox();
  // An empty name takes away the name plate, the face and the stored speaker and face fields.
  if (name.empty()) {
    if (box != nullptr) {
      box->NameText.clear();
      box->NamePicture = nullptr;
      box->FaceUnit.reset();
    }
    rec.speaker.fill(0);
    rec.face.fill(0);
    speaker_.clear();
    decor_dirty_ = true;
    if (!frameless_ && visible_) DrawDecor(false);
    Redraw();
    return;
  }
  speaker_ = std::string(name);
  const std::string shown = SpeakerText(name);
  CopyField(rec.speaker, shown);
  // A frameless window has no name box. The name becomes a speaker record on the page, so that
  // LayOutPage draws it again with the page.
  if (frameless_) {
    // The speaker's line opens the page when it is the first thing on it.
    if (rec.text_records == 0) StartPage("");
    StoreRecord(kOpSpeaker, name);
    return;  // the line is drawn by DrawSpeakerLine
  }
  if (box != nullptr) {
    TDIBBox* compositor = Compositor();
    // compositor is non-null here because box came from CurrentBox.
    TMBF* names = compositor->FindPictureSet(kNamesSet);
    TDIBUnit* picture = names != nullptr ? names->FindPart(name) : nullptr;
    // A name picture in the NAMES set wins over the written name.
    if (picture != nullptr && picture->HasImage) {
      box->NamePicture = picture;
      box->NameText.clear();
    } else {
      // No name picture for this speaker: the name is written in the name box.
      box->NamePicture = nullptr;
      box->NameText = shown;
    }
    box->FaceUnit.reset();
  }
  if (face.empty()) {
    rec.face.fill(0);
  } else {
    CopyField(rec.face, face);
    if (box != nullptr) LoadFace(box, face);
  }
  decor_dirty_ = true;
  // If the window is hidden or its frame not yet drawn, decor_dirty_ keeps the change for a later
  // DrawDecor.
  if (visible_ && (rec.flags & kWindowFrameDrawn)) DrawDecor(false);
  Redraw();
}

void MessageWindows::DrawSpeakerLine(std::string_view name) {
  // Draws at the pen's current position, on frameless windows only.
  if (name.empty() || !frameless_ || count_ == 0) return;
  TDIBBox* compositor = Compositor();
  tagTXTLAYOUT* box = CurrentBox();
  const bool drawing = compositor != nullptr && box != nullptr && !parts_.window_hidden;
  if (drawing) compositor->BeginText(nullptr, box, 0, 0);
  LayOutSpeaker(name, drawing);
  if (drawing) compositor->EndText(box);
  Redraw();
}

// ---- the window's pictures

TDIBUnit* MessageWindows::Background() const {
  TDIBBox* box = Compositor();
  if (box == nullptr) return nullptr;
  // The picture module's background comes first, then a unit named "Bg".
  if (TDIBUnit* bg = parts_.pictures.Background()) return bg;
  for (const auto& unit : box->Units) {
    if (unit->Name == kBackgroundUnit) return unit.get();
  }
  return nullptr;
}

// A null area means the whole screen. The copy is clipped to both the background and the screen.
// For example, with a 640x480 background on an 800x600 screen, only 0,0 to 640,480 is copied.
void MessageWindows::RestoreBackground(const Rect* area) {
  TDIBBox* box = Compositor();
  TDIBUnit* bg = Background();
  if (box == nullptr || bg == nullptr) return;
  Rect r = area != nullptr ? *area : Rect{0, 0, box->ScreenWidth, box->ScreenHeight};
  r = Intersect(r, Rect{0, 0, std::min(bg->Width, box->Screen->Width), std::min(bg->Height, box->Screen->Height)});
  if (IsEmpty(r)) return;
  box->CopyRect(nullptr, r.left, r.top, bg, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// After the background goes back, the part of the area that lies on the frame is copied from the
// saved frame picture. A name or face drawn over the frame thus leaves frame pixels behind it. The
// source position is relative to that picture, hence the subtraction of FrameX and FrameY.
void MessageWindows::RestoreUnderWindow(const Rect& area) {
  RestoreBackground(&area);
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = CurrentBox();
  if (box == nullptr || layout == nullptr || frameless_) return;
  const TDIBUnit* saved = frames_[current_].get();
  if (saved == nullptr || !(Current().flags & kWindowFrameDrawn)) return;
  Rect r = Intersect(area, UnitArea(*saved, layout->FrameX, layout->FrameY));
  r = Intersect(r, Rect{0, 0, box->Screen->Width, box->Screen->Height});
  if (IsEmpty(r)) return;
  box->CopyRect(nullptr, r.left, r.top, frames_[current_].get(), r.left - layout->FrameX, r.top - layout->FrameY,
                r.right - r.left, r.bottom - r.top);
}

// The background goes under the frame first, then the frame, then the screen area is grabbed into
// frames_[index]. That copy is made anew when the frame's size changes. The touched areas are
// collected before this window's area is cleared, so the drawing still counts for the other
// windows.
void MessageWindows::DrawFrame(int index) {
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = BoxOf(index);
  if (box == nullptr || layout == nullptr || layout->Frame == nullptr || !layout->Frame->HasImage) return;
  TDIBUnit* frame = layout->Frame;
  const Rect area = UnitArea(*frame, layout->FrameX, layout->FrameY);
  RestoreBackground(&area);
  box->Draw(nullptr, frame, layout->FrameX, layout->FrameY);
  std::unique_ptr<TDIBUnit>& saved = frames_[index];
  if (!saved || saved->Width != frame->Width || saved->Height != frame->Height) {
    saved = std::make_unique<TDIBUnit>();
    saved->CreateBlank(frame->Width, frame->Height, 24);
  }
  box->Grab(saved.get(), nullptr, layout->FrameX, layout->FrameY);
  CollectTouched();
  touched_[index] = TDIBUnit::kNoneTouched;
  if (index == current_) {
    // A name plate or face inside the frame area has just been drawn over, so it is forgotten and
    // marked for drawing again.
    if (Inside(name_area_, area)) name_area_ = {};
    if (Inside(face_area_, area)) face_area_ = {};
    decor_dirty_ = true;
  }
}

// Returns false when there is no saved frame picture, and callers then draw the whole frame. The
// touched right and bottom are inclusive, so 1 is added, in 64 bits against overflow. For example,
// frame 0..640 and touched 100..200 give a look area of 100..201.
bool MessageWindows::RedrawFrame(int index) {
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = BoxOf(index);
  TDIBUnit* saved = index >= 0 && index < kMaxMessageWindows ? frames_[index].get() : nullptr;
  if (box == nullptr || layout == nullptr || saved == nullptr) return false;
  // Mostly the frame is still on the screen: only what was drawn over it since (the text, name and
  // face) is looked at and put back.
  const Rect area = UnitArea(*saved, layout->FrameX, layout->FrameY);
  CollectTouched();
  const Rect& touched = touched_[index];
  const Rect look{std::max(area.left, touched.left), std::max(area.top, touched.top),
                  static_cast<int32_t>(std::min<int64_t>(area.right, int64_t{touched.right} + 1)),
                  static_cast<int32_t>(std::min<int64_t>(area.bottom, int64_t{touched.bottom} + 1))};
  if (!IsEmpty(look)) box->DrawChanged(nullptr, saved, layout->FrameX, layout->FrameY, &look);
  // Collected again so that the repair just drawn is counted for the other windows before this
  // one's area is reset.
  CollectTouched();
  touched_[index] = TDIBUnit::kNoneTouched;
  if (index == current_) {
    if (Inside(name_area_, area)) name_area_ = {};
    if (Inside(face_area_, area)) face_area_ = {};
    decor_dirty_ = true;
  }
  return true;
}

// An inverted rectangle from the screen means nothing changed. Otherwise it is joined into every
// window's area, since a change anywhere may lie over any window.
void MessageWindows::CollectTouched() {
  TDIBBox* box = Compositor();
  if (box == nullptr) return;
  const Rect t = box->Screen->TakeTouched();
  if (t.left > t.right || t.top > t.bottom) return;
  for (Rect& r : touched_) {
    r = Rect{std::min(r.left, t.left), std::min(r.top, t.top), std::max(r.right, t.right),
             std::max(r.bottom, t.bottom)};
  }
}

// A name box is the layout named after the window's layout with the suffix added.
tagTXTLAYOUT* MessageWindows::NameBox(const tagTXTLAYOUT* box) const {
  TDIBBox* compositor = Compositor();
  if (compositor == nullptr || box == nullptr) return nullptr;
  return compositor->FindLayout(box->Name + NameBoxSuffix());
}

void MessageWindows::DrawDecor(bool force) {
  if (!force && !decor_dirty_) return;
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = CurrentBox();
  if (box == nullptr || layout == nullptr || frameless_ || parts_.window_hidden) return;
  decor_dirty_ = false;
  // What was drawn before goes first; when the page holds text, the window is put back from its
  // frame picture and its text laid out again, so that nothing drawn over the text is lost.
  if (!IsEmpty(name_area_) || !IsEmpty(face_area_)) {
    // The text area lies under the old name or face, so the frame is restored and the page laid
    // out again. Hot zones go first because laying out adds the link zones again.
    if (Current().text_records > 0 && RedrawFrame(current_)) {
      parts_.buttons.ReleaseHotZones();
      LayOutPage(current_);
    } else {
      if (!IsEmpty(name_area_)) RestoreUnderWindow(name_area_);
      if (!IsEmpty(face_area_)) RestoreUnderWindow(face_area_);
    }
    name_area_ = {};
    face_area_ = {};
  }
  decor_dirty_ = false;
  // A hidden window has its old name and face removed, but nothing new drawn.
  if (!visible_) return;
  if (tagTXTLAYOUT* name_box = NameBox(layout)) {
    // With a frame, the name box position is offset by the frame's position.
    const int32_t x = name_box->X + (name_box->Frame != nullptr ? name_box->FrameX : 0);
    const int32_t y = name_box->Y + (name_box->Frame != nullptr ? name_box->FrameY : 0);
    if (layout->NamePicture != nullptr) {
      // The picture is looked up again: its set may have been released or have decoded it anew.
      TMBF* names = box->FindPictureSet(kNamesSet);
      layout->NamePicture = names != nullptr ? names->FindPart(speaker_) : nullptr;
    }
    if (layout->NamePicture != nullptr && layout->NamePicture->HasImage) {
      box->Draw(nullptr, layout->NamePicture, x, y);
      name_area_ = UnitArea(*layout->NamePicture, x, y);
    } else if (!layout->NameText.empty()) {
      box->StartText(name_box, 0, layout->NameText);
      name_box->TextColour = kNameColor;
      box->DrawText(nullptr, name_box);
      name_area_ = Grow(name_box->Rect, kShadowMargin);
    }
  }
  if (layout->FaceUnit && layout->FaceUnit->HasImage) {
    // The face position is relative to the window's frame, or to the screen when there is no
    // frame.
    const int32_t x = (layout->Frame != nullptr ? layout->FrameX : 0) + layout->FaceUnit->PosX;
    const int32_t y = (layout->Frame != nullptr ? layout->FrameY : 0) + layout->FaceUnit->PosY;
    box->Draw(nullptr, layout->FaceUnit.get(), x, y);
    face_area_ = UnitArea(*layout->FaceUnit, x, y);
  }
  Redraw();
}

void MessageWindows::LoadFace(tagTXTLAYOUT* box, std::string_view face) {
  box->FaceUnit.reset();
  // For example, face "a01" gives the entry "FACE\\a01.bmp".
  const std::string entry = "FACE\\" + std::string(face) + ".bmp";
  // Faces are looked for in the resource archive, then among the pictures; only the last place
  // looked at reports a missing entry.
  std::vector<TArcLoad*> places;
  if (resource_ != nullptr) places.push_back(resource_);
  if (picture_archive_ != nullptr) places.push_back(picture_archive_);
  for (size_t i = 0; i < places.size(); ++i) {
    TArcLoad* archive = places[i];
    // The first place that has the entry ends the search, even when the picture fails to decode;
    // the window then has no face.
    if (!archive->OpenEntry(entry, i + 1 == places.size())) continue;
    auto unit = std::make_unique<TDIBUnit>();
    unit->LoadPicture(archive->Handle, archive->EntrySize, false);
    archive->CloseEntry();
    if (unit->HasImage) box->FaceUnit = std::move(unit);
    return;
  }
}

// ---- hiding and redrawing

bool MessageWindows::CanHide() const { return frameless_ || visible_; }

// The whole screen is grabbed with the windows on it, then the background is put over everything.
// Show puts the grab back.
void MessageWindows::Hide() {
  if (parts_.window_hidden || !CanHide()) return;
  requests_.hidden = true;
  StopClickCursor();
  StopPageCursor();
  if (TDIBBox* box = Compositor()) {
    if (!hidden_screen_ || hidden_screen_->Width != box->Screen->Width ||
        hidden_screen_->Height != box->Screen->Height) {
      hidden_screen_ = std::make_unique<TDIBUnit>();
      hidden_screen_->CreateBlank(box->Screen->Width, box->Screen->Height, 24);
    }
    box->Grab(hidden_screen_.get(), nullptr, 0, 0);
    RestoreBackground(nullptr);
  }
  visible_ = false;
  requests_.shown_by_player = 0;
  requests_.visibility = false;
  Redraw();
}

void MessageWindows::Show() {
  if (!parts_.window_hidden) return;
  requests_.hidden = false;
  // The grab goes back over the whole screen, covering whatever was drawn while hidden.
  if (TDIBBox* box = Compositor(); box != nullptr && hidden_screen_) box->Draw(nullptr, hidden_screen_.get(), 0, 0);
  visible_ = true;
  requests_.shown_by_player = 1;
  requests_.recompute_hover = true;
  requests_.visibility = true;
  Redraw();
}

void MessageWindows::SetVisible(bool visible) { visible_ = visible; }

void MessageWindows::RedrawAll() { RedrawWindows(false); }

// Pass 0 draws the other windows and pass 1 the current one. When only_drawn_frames is set, framed
// windows whose frame was never on the screen are left out. Frameless windows get their text
// area's background back before relaying.
void MessageWindows::RedrawWindows(bool only_drawn_frames) {
  Redraw();
  if (Compositor() == nullptr) return;
  parts_.buttons.ReleaseHotZones();
  // The current window goes last, so that the layout state left behind is its own.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count_; ++i) {
      if ((i == current_) != (pass == 1)) continue;
      tagTXTLAYOUT* layout = BoxOf(i);
      if (layout == nullptr) continue;
      if (layout->Frame == nullptr) {
        const Rect area = Grow(layout->Rect, kShadowMargin);
        RestoreBackground(&area);
      } else if (!only_drawn_frames || (records_[i].flags & kWindowFrameDrawn)) {
        DrawFrame(i);
      } else {
        continue;  // the window had not been drawn yet: nothing of it was on the screen
      }
      const int saved_current = current_;
      // current_ is switched for the call because the pen, the reveal check and link placement all
      // work on the current window.
      current_ = i;
      LayOutPage(i);
      current_ = saved_current;
    }
  }
  if (HasCurrent()) {
    // The frames were just redrawn over any name or face, so their old areas are forgotten and the
    // decor is drawn by force.
    name_area_ = {};
    face_area_ = {};
    DrawDecor(true);
  }
}

void MessageWindows::ClearVisibleMarks() {
  visible_ = false;
  // Windows lose the frame-drawn mark, so Restore keeps them hidden and RedrawWindows(true) skips
  // them.
  for (auto& rec : records_) rec.flags &= ~(kWindowFrameDrawn | kWindowPageEnded);
}

void MessageWindows::Restore(int count, int current,
                             const std::array<MessageWindowRecord, kMaxMessageWindows>& records) {
  TDIBBox* compositor = Compositor();
  ReleaseWindows();
  records_ = records;
  // A saved count or current outside the range is clamped, and slots beyond count are emptied.
  count_ = std::clamp(count, 0, kMaxMessageWindows);
  current_ = count_ > 0 ? std::clamp(current, 0, count_ - 1) : 0;
  for (int i = count_; i < kMaxMessageWindows; ++i) records_[i] = MessageWindowRecord{};
  // ClearPageState in ReleaseWindows left reveal_record_ at -1, so every restored page is laid out
  // whole.
  reveal_complete_ = true;
  for (int i = 0; i < count_; ++i) {
    MessageWindowRecord& rec = records_[i];
    rec.index = static_cast<int16_t>(i);
    // The page end lies behind the last stored record; a record that does not fit ends the walk.
    uint32_t end = 0;
    // page_end is rebuilt by walking the lengths. For example, with 2 records and lengths 10 and
    // 6, page_end is 16. A length under 2, or one past the buffer, ends the walk early.
    for (int n = 0; n < rec.text_records && end < rec.page.size(); ++n) {
      const uint8_t len = rec.page[end];
      if (len < 2 || len > rec.page.size() - end) break;
      end += len;
    }
    rec.page_end = end;
    if (tagTXTLAYOUT* box = BoxOf(i)) {
      names_[i] = box->Name;
      box->InUse = true;
    } else {
      // A window whose layout is not found keeps its record but no box.
      rec.box_id = -1;
    }
  }
  if (count_ == 0) {
    Redraw();
    return;
  }
  MessageWindowRecord& rec = Current();
  const std::string_view shown = FieldText(rec.speaker);
  // "【name】": the name between the two brackets.
  if (shown.size() >= 4) speaker_ = std::string(shown.substr(2, shown.size() - 4));
  tagTXTLAYOUT* layout = CurrentBox();
  // A window without a frame picture stays invisible until text comes; a framed one is shown when
  // its frame was on the screen. A new picture, a window effect or a cleared window takes the
  // frame-drawn mark away, and such a window stays hidden until its next page, as in the saved game
  // (shown, it would carry its name plate and face over the new picture).
  frameless_ = layout != nullptr && layout->Frame == nullptr;
  visible_ = !frameless_ && (rec.flags & kWindowFrameDrawn) != 0;
  if (compositor != nullptr && layout != nullptr) {
    if (!frameless_) {
      if (TDIBUnit* bg = Background()) compositor->AnimBackground = bg;
    }
    compositor->CurrentLayout = layout;
    compositor->CurrentLayoutIndex = layout->Id;
    // Like Speaker, a name picture is preferred, and the stored bracketed text is the fallback.
    if (!frameless_ && !speaker_.empty()) {
      TMBF* names = compositor->FindPictureSet(kNamesSet);
      TDIBUnit* picture = names != nullptr ? names->FindPart(speaker_) : nullptr;
      layout->NamePicture = picture != nullptr && picture->HasImage ? picture : nullptr;
      if (layout->NamePicture == nullptr) layout->NameText = std::string(shown);
    }
    if (!frameless_ && rec.face[0] != 0) LoadFace(layout, FieldText(rec.face));
  }
  RedrawWindows(true);
  // Without a compositor nothing is drawn; the page's text is still laid out (shown text).
  if (compositor == nullptr) LayOutPage(current_);
  requests_.window_drawn = true;
  requests_.skip_or_auto_changed = true;
  Redraw();
}

// True while unrevealed bytes of the current text remain.
bool MessageWindows::RevealPending() const { return reveal_index_ < reveal_text_.size(); }

}  // namespace tessel
