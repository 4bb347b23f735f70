// TScnPlay record reader and command handlers: every opcode and every '.' sub-command with its
// outcome (continue, stop, again), the conditions of if/if-not and the flag and register records.
//
// Sections: record fields; the reader; opcodes; '.' sub-commands; conditions.
#include <cstring>

#include "common/text.h"
#include "graphics/archive.h"
#include "scenario/backlog.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"
#include "scenario/script_buttons.h"
#include "scenario/script_menus.h"

namespace tessel {
namespace {

// ---- record fields: bounded reads at fixed offsets of one record; missing bytes read as 0 and
// a string without its zero byte ends at the record's end.
class Fields {
 public:
  explicit Fields(std::span<const uint8_t> record) : r_(record) {}
  size_t size() const { return r_.size(); }
  uint8_t U8(size_t at) const { return at < r_.size() ? r_[at] : 0; }
  char Char(size_t at) const { return static_cast<char>(U8(at)); }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U8(at) | (U8(at + 1) << 8)); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(U8(at)) | (static_cast<uint32_t>(U8(at + 1)) << 8) |
           (static_cast<uint32_t>(U8(at + 2)) << 16) | (static_cast<uint32_t>(U8(at + 3)) << 24);
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  // The string at `at`; `next` receives the offset behind its zero byte.
  std::string_view Str(size_t at, size_t* next = nullptr) const {
    if (at >= r_.size()) {
      if (next) *next = r_.size();
      return {};
    }
    const char* start = reinterpret_cast<const char*>(r_.data() + at);
    size_t max = r_.size() - at;
    const void* zero = std::memchr(start, 0, max);
    size_t len = zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : max;
    if (next) *next = at + len + (zero ? 1 : 0);
    return std::string_view(start, len);
  }
  std::span<const uint8_t> From(size_t at) const { return at < r_.size() ? r_.subspan(at) : r_.subspan(r_.size()); }

 private:
  std::span<const uint8_t> r_;
};

constexpr size_t kMaxFilteredText = 252;  // a stored text record must fit its length byte

// Cuts a text to at most `max` bytes without splitting a two-byte character.
void CutText(std::string& text, size_t max) {
  if (text.size() <= max) return;
  size_t keep = 0;
  while (keep < text.size()) {
    size_t step = (IsCp932LeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size()) ? 2 : 1;
    if (keep + step > max) break;
    keep += step;
  }
  text.resize(keep);
}

}  // namespace

// ---- the reader

ReadOutcome TScnPlay::ReadRecords() {
  for (;;) {
    if (--records_budget_ < 0) return ReadOutcome::kStop;
    // The end of the file's bytes (its appended 0xFF, or a record cut short by the end) reads as
    // the end of the file.
    if (position_ >= file_size_) return EndOfFile();
    const uint8_t len = buffer_[position_];
    if (len == 0) {
      EndScenario();
      return ReadOutcome::kStop;
    }
    if (position_ + len > file_size_) {
      position_ = static_cast<uint32_t>(file_size_);
      return EndOfFile();
    }
    std::memcpy(work_.data(), buffer_.data() + position_, len);
    position_ += len;
    ReadOutcome outcome = ExecuteRecord(std::span<const uint8_t>(work_.data(), len));
    if (outcome != ReadOutcome::kContinue) return outcome;
  }
}

// ---- opcodes

ReadOutcome TScnPlay::ExecuteRecord(std::span<const uint8_t> record) {
  const Fields f(record);
  const uint8_t opcode = f.U8(1);
  switch (opcode) {
    case 0x01:
      if (hooks.Opcode1) hooks.Opcode1(f.I16(2));
      return ReadOutcome::kContinue;
    case 0x07:
      ReadMark(f.U32(2));
      return ReadOutcome::kContinue;
    case 0x09: {
      std::string text(f.Str(2));
      if (hooks.TextFilter) hooks.TextFilter(text);
      CutText(text, kMaxFilteredText);
      backlog_->AddText(text);
      state_ = kStateRevealing;
      windows_->ShowText(text);
      return ReadOutcome::kStop;
    }
    case 0x0A:
      if (windows_->Frameless()) return ReadOutcome::kContinue;
      backlog_->AddPageSeparator();
      if (windows_->EndLine()) state_ = kStatePageWait;
      return ReadOutcome::kAgain;
    case '!': {
      std::string_view text = f.Str(2);
      if (!text.empty() && text[0] == '!') {
        PushCall(file_name_, position_);
        text.remove_prefix(1);
      }
      Jump(std::string(text));
      return ReadOutcome::kContinue;
    }
    case '#':
      sound_->Voice(f.From(2));
      return ReadOutcome::kAgain;
    case '$': {
      SetSkip(false);
      if (record.size() == 3) {
        buttons_->ClearAll();
      } else if (f.Char(2) == '[') {
        buttons_->Layout(f.I16(3), f.I16(5), f.I16(7), f.I16(9));
      } else if (f.Char(6) == '-') {
        buttons_->Remove(f.Str(7));
      } else {
        size_t next = 0;
        std::string_view name = f.Str(6, &next);
        std::string_view target = f.Str(next, &next);
        buttons_->Define(f.I16(2), f.I16(4), name, target, f.Str(next));
      }
      return ReadOutcome::kContinue;
    }
    case '%': {
      size_t next = 0;
      std::string name(f.Str(2, &next));
      std::string_view face = f.Str(next);
      if (!name.empty() && hooks.TextFilter) hooks.TextFilter(name);
      windows_->Speaker(name, face);
      if (!name.empty()) backlog_->AddSpeaker(name, sound_->ReplayReference());
      return ReadOutcome::kContinue;
    }
    case '&':
      scene_name_ = std::string(f.Str(2));
      return ReadOutcome::kContinue;
    case '*':
      pictures_->WindowEffect(f.I16(2));
      return ReadOutcome::kStop;
    case '.':
      return ExecuteSystem(record);
    case ':':
      return ReadOutcome::kContinue;
    case '>':
      if (record.size() > 2 && hooks.ExternalCommand) {
        return hooks.ExternalCommand(f.Str(2)) ? ReadOutcome::kContinue : ReadOutcome::kAgain;
      }
      return ReadOutcome::kContinue;
    case '?':
      SetSkip(false);
      if (record.size() == 3) {
        buttons_->ClearAll();
      } else {
        size_t next = 0;
        std::string_view label = f.Str(2, &next);
        buttons_->Choice(label, f.Str(next));
      }
      return ReadOutcome::kContinue;
    case '@':
    case 0xFF:
      return EndOfFile();
    case 'B': {
      size_t next = 0;
      std::string_view resource = f.Str(4, &next);
      std::string_view label = f.Str(next, &next);
      buttons_->RegionButton(f.I16(2), resource, label, f.Str(next));
      return ReadOutcome::kContinue;
    }
    case 'C': {
      const int16_t count = f.I16(2);
      countdown_ = count;
      state_ = count != 0 ? kStateTimedWait : kStateWaitPlayer;
      return ReadOutcome::kStop;
    }
    case 'F': {
      const int slot = f.I16(3);
      if (slot < 0 || slot >= kFlagCount) return ReadOutcome::kContinue;
      flags_[slot] = f.Char(2) == '-' ? 0 : 1;
      if (hooks.FlagWritten) hooks.FlagWritten(slot);
      return ReadOutcome::kContinue;
    }
    case 'G':
      pictures_->SetSlot(f.I16(2), f.I16(4), f.I16(6), f.Str(8));
      return ReadOutcome::kContinue;
    case 'L':
      windows_->SelectRecord(f.Str(2));
      return ReadOutcome::kContinue;
    case 'M':
      sound_->Music(f.Char(2), f.I16(3));
      return ReadOutcome::kStop;
    case 'P': {
      if (record.size() <= 3) return ReadOutcome::kContinue;
      const bool remove = f.Char(4) == '-';
      const bool waits = pictures_->Overlay(f.Char(2), f.U8(3), remove, f.Str(remove ? 5 : 4));
      return waits ? ReadOutcome::kStop : ReadOutcome::kContinue;
    }
    case 'R': {
      const char op = f.Char(2);
      const int slot = f.I16(3);
      if (slot < 0 || slot >= kRegisterCount) return ReadOutcome::kContinue;
      const int16_t operand = f.Char(5) == 'R' ? Register(f.I16(6)) : f.I16(6);
      int16_t& reg = registers_[slot];
      if (op == '+') {
        reg = static_cast<int16_t>(static_cast<uint16_t>(reg) + static_cast<uint16_t>(operand));
      } else if (op == '-') {
        reg = static_cast<int16_t>(static_cast<uint16_t>(reg) - static_cast<uint16_t>(operand));
      } else if (op == '=') {
        reg = operand;
      }
      if (hooks.RegisterWritten) hooks.RegisterWritten(slot, op);
      return ReadOutcome::kContinue;
    }
    case 'W':
      sound_->Effect(f.I16(2), static_cast<int8_t>(f.U8(4)), f.Str(6));
      return ReadOutcome::kStop;
    case '~':
      pictures_->Show(f.I16(2));
      return ReadOutcome::kStop;
    default:
      return ReadOutcome::kContinue;
  }
}

// ---- '.' sub-commands

ReadOutcome TScnPlay::ExecuteSystem(std::span<const uint8_t> record) {
  const Fields f(record);
  const uint8_t sub = f.U8(2);
  switch (sub) {
    case 0:
      Stop();
      return ReadOutcome::kAgain;
    case 1:
    case 2: {
      bool condition = EvaluateCondition(record);
      if (sub == 2) condition = !condition;
      if (!condition) SkipForward(true);
      return ReadOutcome::kContinue;
    }
    case 3:
      // Else: the block behind it belongs to a condition that was true; skip to the end-of-if.
      SkipForward(false);
      return ReadOutcome::kContinue;
    case 4:
      return ReadOutcome::kAgain;
    case 5:
      pictures_->SetKeepWindow(false);
      pictures_->SetCloseSubWindow(false);
      screen_dirty_ = true;
      menus_->Redraw();
      state_ = kStateButtonSelection;
      if (hooks.Proceed) hooks.Proceed(*this);
      return ReadOutcome::kAgain;
    case 6:
      if (!call_stack_.empty()) {
        Return();
      } else {
        state_ = kStateEnded;
      }
      return ReadOutcome::kAgain;
    case 9:
    case 10:
      if (hooks.WindowShownByPlayer) hooks.WindowShownByPlayer(sub == 9 ? 0 : 1);
      return ReadOutcome::kAgain;
    case 11:
    case 12:
      if (hooks.SystemHook) hooks.SystemHook(sub);
      return ReadOutcome::kAgain;
    case 13:
      pictures_->SetKeepWindow(true);
      return ReadOutcome::kContinue;
    case 14:
      pictures_->SetKeepWindow(false);
      screen_dirty_ = true;
      return ReadOutcome::kAgain;
    case 16:
      timer_base_ = clock_.NowMs();
      return ReadOutcome::kAgain;
    case 17: {
      deadline_ = timer_base_ + static_cast<uint32_t>(f.I32(3));
      const int64_t left = static_cast<int32_t>(deadline_ - clock_.NowMs());
      if (left >= 0 && left <= 1000000) state_ = kStateDeadline;
      return ReadOutcome::kAgain;
    }
    case 18:
      pictures_->LoadPictureSet(f.Str(3));
      return ReadOutcome::kAgain;
    case 19:
      pictures_->ReleasePictureSet(f.Str(3));
      return ReadOutcome::kAgain;
    case 20:
      menus_->Open1(f.Str(3));
      return ReadOutcome::kAgain;
    case 21:
      menus_->Close1();
      return ReadOutcome::kAgain;
    case 22:
      menus_->Open2(f.Str(3));
      return ReadOutcome::kAgain;
    case 23:
      menus_->Close2();
      return ReadOutcome::kAgain;
    case 24:
      pictures_->SetCloseSubWindow(true);
      return ReadOutcome::kContinue;
    case 25:
      pictures_->Redisplay();
      return ReadOutcome::kAgain;
    case 26:
      menus_->picture_filter = f.U8(3) != 0;
      return ReadOutcome::kContinue;
    case 27:
      menus_->EnableItem(f.Str(3));
      return ReadOutcome::kContinue;
    case 28: {
      std::string_view spec = f.Str(3);
      menus_->DisableItems(spec);
      return spec.empty() ? ReadOutcome::kAgain : ReadOutcome::kContinue;
    }
    case 29:
      menus_->selected_item = f.I16(3);
      return ReadOutcome::kContinue;
    case 30:
      menus_->scenario_filter = f.U8(3) != 0;
      return ReadOutcome::kContinue;
    case 31:
    case 32: {
      const bool seen = FileSeen(f.Str(3));
      if (sub == 31 ? !seen : seen) SkipForward(true);
      return ReadOutcome::kContinue;
    }
    case 33:
      menus_->HideItem(f.Str(3));
      return ReadOutcome::kContinue;
    case 34:
      if (hooks.ExternalWait && !hooks.ExternalWait(f.Str(3))) state_ = kStateExternalWait;
      return ReadOutcome::kAgain;
    case 35:
      pictures_->PlayFrameAnimation(f.Char(3) == 'L', f.Str(4));
      return ReadOutcome::kAgain;
    case 36:
      if (menus_->scenario_filter && !call_stack_.empty()) Return();
      return ReadOutcome::kAgain;
    case 39:
      pictures_->SetTransitionSteps(f.I16(3));
      return ReadOutcome::kAgain;
    case 40:
      state_ = kStateCornerWait;
      return ReadOutcome::kAgain;
    case 41:
      menus_->SelectItem(f.Str(3));
      return ReadOutcome::kContinue;
    case 42:
      pictures_->Scroll(f.I16(3), f.I16(5), f.I16(7), f.I16(9));
      return ReadOutcome::kAgain;
    case 43:
      pictures_->SetKeepWindow(false);
      pictures_->SetCloseSubWindow(false);
      screen_dirty_ = true;
      state_ = kStateAnimationWait;
      if (hooks.WaitBegan) hooks.WaitBegan(*this, kWaitBeganAnimation);
      return ReadOutcome::kAgain;
    case 44:
      pictures_->ClearWindow();
      return ReadOutcome::kAgain;
    default:  // 7, 8, 15, 37, 38 and above 44: nothing
      return ReadOutcome::kAgain;
  }
}

// ---- conditions

bool TScnPlay::EvaluateCondition(std::span<const uint8_t> record) {
  const Fields f(record);
  switch (f.Char(3)) {
    case 'F': {
      const int slot = f.I16(5);
      const uint8_t value = hooks.FlagRead ? hooks.FlagRead(slot) : Flag(slot);
      return f.Char(4) == '+' ? value != 0 : value == 0;
    }
    case 'R': {
      const int16_t left = Register(f.I16(7));
      const int16_t right = f.Char(4) == 'R' ? Register(f.I16(9)) : f.I16(9);
      const char op1 = f.Char(5), op2 = f.Char(6);
      switch (op1) {
        case '=':
          return left == right;
        case '<':
          return op2 == '=' ? left <= right : left < right;
        case '>':
          return op2 == '=' ? left >= right : left > right;
        case '!':
          // "!" followed by anything but "=" has no defined result; it counts as false.
          return op2 == '=' && left != right;
        default:
          return false;
      }
    }
    case '@':
      return FileSeen(f.Str(4));
    default:
      return false;
  }
}

}  // namespace tessel
