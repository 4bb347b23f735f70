// Message windows: the markup of message text, the layout of a page (pen, line breaks, link words)
// and the character-by-character reveal, shared by the first showing and the redrawing of a page.
//
// Sections: markup tokens; pen and characters; link words; laying out stored pages; the reveal;
// emptying a page.
#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/records/run_state.h"
#include "scenario/windows/message_windows.h"

namespace tessel {
namespace {

constexpr uint8_t kOpText = 0x09;
constexpr uint8_t kOpSpeaker = '%';

// ---- markup tokens

enum class TokenKind {
  kChar,       // a character to draw
  kEnd,        // the zero byte (or the end of the bytes)
  kClickWait,  // "/c"
  kPageWait,   // "/p"
  kNoWait,     // "/n"
  kNameWait,   // "/r"
  kPassOver,   // "/" and any other character
  kLink,       // "[" d1 d2 reading "]": the next d1 two-byte characters are a link word
  kRuby,       // "<" d1 d2 reading ">": a reading over the next d1 characters
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  size_t length = 0;  // bytes taken
  uint32_t code = 0;  // kChar: the byte, or lead * 256 + trail
  bool wide = false;  // kChar: a two-byte character
  int count = 0;      // kLink, kRuby: characters of the word or of the text under the reading
  int reading_count = 0;
  std::string_view reading;
};

unsigned char At(std::string_view t, size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0; }

// Length of the character at i: 2 for a complete two-byte character, else 1.
size_t CharLength(std::string_view t, size_t i) { return IsCp932LeadByte(At(t, i)) && At(t, i + 1) != 0 ? 2 : 1; }

Token NextToken(std::string_view t, size_t i) {
  Token tok;
  const unsigned char c = At(t, i);
  if (c == 0) return tok;
  if (c == '/') {
    const unsigned char next = At(t, i + 1);
    tok.length = 2;
    switch (next) {
      case 0:
        // A "/" at the very end: passed over alone, the end stays the end.
        tok.kind = TokenKind::kPassOver;
        tok.length = 1;
        return tok;
      case 'c':
        tok.kind = TokenKind::kClickWait;
        return tok;
      case 'p':
        tok.kind = TokenKind::kPageWait;
        return tok;
      case 'n':
        tok.kind = TokenKind::kNoWait;
        return tok;
      case 'r':
        tok.kind = TokenKind::kNameWait;
        return tok;
      default:
        // Passed over together with the character behind it (both bytes of a two-byte one).
        tok.kind = TokenKind::kPassOver;
        tok.length = 1 + CharLength(t, i + 1);
        return tok;
    }
  }
  if (c == '[' || c == '<') {
    const unsigned char d1 = At(t, i + 1), d2 = At(t, i + 2);
    if (d1 >= '1' && d1 <= '9' && d2 >= '0' && d2 <= '9') {
      const char close = c == '[' ? ']' : '>';
      size_t j = i + 3;
      while (j < t.size() && t[j] != 0 && t[j] != close) j += CharLength(t, j);
      if (j < t.size() && t[j] == close) {
        tok.kind = c == '[' ? TokenKind::kLink : TokenKind::kRuby;
        tok.length = j + 1 - i;
        tok.count = d1 - '0';
        tok.reading_count = d2 - '0';
        tok.reading = t.substr(i + 3, j - i - 3);
        return tok;
      }
    }
    // Without its digits or its closing bracket the bracket is a character of its own.
  }
  tok.kind = TokenKind::kChar;
  tok.length = CharLength(t, i);
  tok.wide = tok.length == 2;
  tok.code = tok.wide ? c * 256u + At(t, i + 1) : c;
  return tok;
}

// An area of a link word not yet placed (its first character is still to come).
bool Unset(const Rect& r) { return r.bottom <= r.top; }

// The zero-terminated text of a stored record (from its byte 2, bounded by the record).
std::string_view RecordText(const uint8_t* record, size_t length) {
  if (length <= 2) return {};
  const char* start = reinterpret_cast<const char*>(record + 2);
  const void* zero = std::memchr(start, 0, length - 2);
  return std::string_view(start, zero ? static_cast<const char*>(zero) - start : length - 2);
}

}  // namespace

// ---- pen and characters

void MessageWindows::ResetPen(std::string_view first_text) {
  column_ = 0;
  pending_newline_ = false;
  line_count_ = 0;
  TDIBBox* box = Compositor();
  if (tagTXTLAYOUT* layout = CurrentBox(); box != nullptr && layout != nullptr) {
    box->StartText(layout, 0, first_text);
    layout->CharIndex = 0;
  }
}

void MessageWindows::NewLine() {
  pending_newline_ = false;
  column_ = 0;
  TDIBBox* box = Compositor();
  if (tagTXTLAYOUT* layout = CurrentBox(); box != nullptr && layout != nullptr) box->NewLine(layout);
  // A link word broken over two lines gets an area on each.
  if (link_left_ > 0) link_areas_.push_back(Rect{});
}

void MessageWindows::PutChar(uint32_t code, bool wide, int color, bool draw) {
  if (pending_newline_) NewLine();
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = CurrentBox();
  const int width = wide ? 2 : 1;
  if (layout != nullptr && layout->Columns > 0 && column_ > 0 && column_ + width > 2 * layout->Columns) {
    ++line_count_;
    NewLine();
  }
  // A link word is made of two-byte characters; anything else ends it.
  if (link_left_ > 0 && !wide) FinishLink();
  const bool in_link = link_left_ > 0;
  if (box != nullptr && layout != nullptr) {
    if (in_link && link_areas_.empty()) link_areas_.push_back(Rect{});
    if (in_link && Unset(link_areas_.back())) {
      link_areas_.back() = Rect{layout->PenX, layout->PenY, layout->PenX, layout->PenY + layout->CellHeight + 2};
    }
    layout->TextColour = static_cast<int16_t>(in_link ? kLinkColor : color);
    int32_t advance = draw && layout->Target != nullptr ? box->DrawChar(layout, code) : 0;
    if (advance == 0) {
      // Nothing drawn (the pen is off the screen or drawing is off): the pen moves all the same.
      advance = layout->CellWidth + layout->CharGap;
      if (!wide) advance /= 2;
      layout->PenX += advance;
    }
    if (wide) ++layout->CharsInLine;
    if (in_link) link_areas_.back().right = layout->PenX;
  }
  column_ += width;
  const char bytes[2] = {static_cast<char>(wide ? code >> 8 : code), static_cast<char>(code & 0xFF)};
  const std::string_view text = wide ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1);
  shown_text_.append(text);
  if (in_link) {
    link_word_.append(text);
    if (--link_left_ == 0) FinishLink();
  }
}

// ---- link words

void MessageWindows::StartLink(int chars) {
  FinishLink();
  link_left_ = chars;
  link_word_.clear();
  link_areas_.assign(1, Rect{});
}

void MessageWindows::FinishLink() {
  if (!link_word_.empty()) {
    for (const Rect& area : link_areas_) {
      if (Unset(area)) continue;
      parts_.buttons.AddHotZone(LINKWORDS{link_word_, area.left, area.top, area.right, area.bottom});
    }
  }
  link_left_ = 0;
  link_word_.clear();
  link_areas_.clear();
}

// ---- laying out stored pages

void MessageWindows::LayOutStored(std::string_view text, size_t limit, bool complete, int color) {
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = CurrentBox();
  size_t i = 0;
  while (i < limit) {
    const Token tok = NextToken(text, i);
    if (tok.kind == TokenKind::kEnd || i + tok.length > limit) break;
    i += tok.length;
    switch (tok.kind) {
      case TokenKind::kChar:
        PutChar(tok.code, tok.wide, color, true);
        break;
      case TokenKind::kClickWait:
        ++line_count_;
        pending_newline_ = true;
        break;
      case TokenKind::kLink:
        if (tok.reading_count > 0 && box != nullptr && layout != nullptr)
          box->DrawRuby(layout, tok.reading, tok.count, true);
        StartLink(tok.count);
        break;
      case TokenKind::kRuby:
        if (box != nullptr && layout != nullptr) box->DrawRuby(layout, tok.reading, tok.count, true);
        break;
      default:
        break;
    }
  }
  if (complete) {
    FinishLink();
    ++line_count_;
    pending_newline_ = true;
  }
}

void MessageWindows::LayOutSpeaker(std::string_view name, bool draw) {
  const std::string shown = "\x81\x79" + std::string(name) + "\x81\x7A";
  size_t i = 0;
  while (i < shown.size() && shown[i] != 0) {
    // Speaker names are shown as they are: markup characters are plain characters here.
    const size_t length = CharLength(shown, i);
    const bool wide = length == 2;
    const uint32_t code = wide ? At(shown, i) * 256u + At(shown, i + 1) : At(shown, i);
    PutChar(code, wide, kSpeakerColor, draw);
    i += length;
  }
}

void MessageWindows::LayOutPage(int index) {
  if (index < 0 || index >= count_) return;
  const MessageWindowRecord& rec = records_[index];
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = BoxOf(index);
  const bool frameless = layout != nullptr && layout->Frame == nullptr;
  const int color = frameless ? kDefaultTextColor : text_color_;
  // The page starts where the reveal started it: row 0, aligned for its first text.
  std::string_view first_text;
  size_t p = 0;
  const size_t end = std::min<size_t>(rec.page_end, rec.page.size());
  for (size_t q = 0; q + 2 < end;) {
    const uint8_t length = rec.page[q];
    if (length < 3 || q + length > end) break;
    if (rec.page[q + 1] == kOpText) {
      first_text = RecordText(rec.page.data() + q, length);
      break;
    }
    if (rec.page[q + 1] == kOpSpeaker) break;
    q += length;
  }
  ResetPen(first_text);
  shown_text_.clear();
  link_left_ = 0;
  link_word_.clear();
  link_areas_.clear();
  const bool drawing = box != nullptr && layout != nullptr && !parts_.window_hidden;
  if (drawing) box->BeginText(nullptr, layout, 0, 0);
  while (p + 2 < end) {
    const uint8_t length = rec.page[p];
    if (length < 3 || p + length > end) break;
    const std::string_view text = RecordText(rec.page.data() + p, length);
    if (rec.page[p + 1] == kOpSpeaker) {
      LayOutSpeaker(text, drawing);
    } else if (rec.page[p + 1] == kOpText) {
      const bool revealing = index == current_ && static_cast<int64_t>(p) == reveal_record_;
      if (revealing) {
        // The text being revealed is laid out as far as the reveal has come.
        const size_t shown = reveal_index_ > reveal_base_ ? reveal_index_ - reveal_base_ : 0;
        LayOutStored(text, std::min(shown, text.size()), reveal_complete_, color);
      } else {
        LayOutStored(text, text.size(), true, color);
      }
    }
    p += length;
  }
  if (drawing) box->EndText(layout);
}

// ---- the reveal

int MessageWindows::Reveal(int speed, bool skip) {
  if (speed > 0) {
    if (reveal_counter_ < speed) {
      ++reveal_counter_;
      return kStateRevealing;
    }
    reveal_counter_ = 0;
  }
  if (count_ == 0) {
    reveal_index_ = reveal_text_.size();
    return kStateReading;
  }
  const int chars = (speed == 0 || skip) ? 256 : 1;
  TDIBBox* box = Compositor();
  tagTXTLAYOUT* layout = CurrentBox();
  const bool drawing = box != nullptr && layout != nullptr && !parts_.window_hidden;
  if (drawing) box->BeginText(nullptr, layout, 0, 0);
  const int color = frameless_ ? kDefaultTextColor : text_color_;
  int next = kStateRevealing;
  int drawn = 0;
  while (drawn < chars && next == kStateRevealing) {
    const Token tok = NextToken(reveal_text_, reveal_index_);
    if (tok.kind == TokenKind::kEnd) {
      // The end of the text: the line is done and reading goes on.
      reveal_index_ = reveal_text_.size();
      reveal_complete_ = true;
      FinishLink();
      ++line_count_;
      pending_newline_ = true;
      next = kStateReading;
      break;
    }
    reveal_index_ += tok.length;
    if (layout != nullptr) layout->CharIndex = static_cast<int32_t>(reveal_index_);
    MessageWindowRecord& rec = Current();
    switch (tok.kind) {
      case TokenKind::kChar:
        PutChar(tok.code, tok.wide, color, drawing);
        ++drawn;
        break;
      case TokenKind::kClickWait:
        ++line_count_;
        pending_newline_ = true;
        next = skip ? kStateReading : kStateClickWait;
        break;
      case TokenKind::kPageWait:
        rec.flags |= kWindowPageEnded;
        rec.no_wait = 0;
        if (!skip) {
          next = kStatePageWait;
        } else {
          next = kStateReading;
          // Skipping turns the page at once; the rest of the text starts the new one.
          if (RevealPending()) {
            if (drawing) box->EndText(layout);
            EmptyPage();
            if (drawing) box->BeginText(nullptr, layout, 0, 0);
          } else {
            rec.text_records = 0;
          }
        }
        break;
      case TokenKind::kNoWait:
        rec.flags |= kWindowPageEnded;
        rec.no_wait = 1;
        next = kStateReading;
        break;
      case TokenKind::kNameWait:
        next = kStatePageWait;
        if (layout != nullptr) {
          layout->NameText.clear();
          layout->NamePicture = nullptr;
        }
        decor_dirty_ = true;
        break;
      case TokenKind::kLink:
        if (tok.reading_count > 0 && box != nullptr && layout != nullptr)
          box->DrawRuby(layout, tok.reading, tok.count, true);
        StartLink(tok.count);
        break;
      case TokenKind::kRuby:
        if (box != nullptr && layout != nullptr) box->DrawRuby(layout, tok.reading, tok.count, true);
        break;
      case TokenKind::kPassOver:
      case TokenKind::kEnd:
        break;
    }
  }
  if (drawing) box->EndText(layout);
  DrawDecor(false);
  Redraw();
  return next;
}

int MessageWindows::CompleteReveal(int state, bool skip) {
  // Bounded: every step consumes at least one byte of the text or leaves state 2.
  for (size_t guard = 0; state == kStateRevealing && guard <= reveal_text_.size() + 1; ++guard) state = Reveal(0, skip);
  return state;
}

// ---- emptying a page

void MessageWindows::EmptyPage() {
  shown_text_.clear();
  line_count_ = 0;
  if (!HasCurrent()) return;
  MessageWindowRecord& rec = Current();
  rec.flags &= ~kWindowPageEnded;
  rec.no_wait = 0;
  rec.ClearPage();
  reveal_record_ = -1;
  FinishLink();
  if (tagTXTLAYOUT* layout = CurrentBox()) layout->CharIndex = 0;
  if (!RevealPending()) {
    // The next text starts the page; until then the old one stays in view.
    pending_newline_ = false;
    column_ = 0;
    return;
  }
  // The rest of the text being revealed opens a new page of its own.
  parts_.buttons.ReleaseHotZones();
  if (frameless_) {
    RestoreBackground(nullptr);
  } else if (!RedrawFrame(current_)) {
    DrawFrame(current_);
  }
  const std::string_view rest = std::string_view(reveal_text_).substr(reveal_index_);
  reveal_base_ = reveal_index_;
  StoreRecord(kOpText, rest);
  ResetPen(rest);
  decor_dirty_ = true;
}

}  // namespace tessel
