// TScnPlay record reader and command handlers: every opcode and every '.' sub-command with its
// outcome (continue, stop, again), the conditions of if/if-not and the flag and register records.
//
// Sections: record fields; the reader; opcodes; '.' sub-commands; conditions.
#include <cstring>

#include "common/text.h"
#include "graphics/archive.h"
#include "scenario/backlog.h"
#include "scenario/command_table.h"
#include "scenario/message_windows.h"
#include "scenario/picture_commands.h"
#include "scenario/scenario_sound.h"
#include "scenario/scn_play.h"
#include "scenario/script_buttons.h"
#include "scenario/script_menus.h"

namespace tessel {
namespace {

// A numeric field of a decoded record as an int (every numeric field fits).
int Int(const DecodedRecord& r, std::string_view name) { return static_cast<int>(r.Number(name)); }

constexpr size_t kMaxFilteredText = 252;  // a stored text record must fit its length byte

// Cuts a text to at most `max` bytes without splitting a two-byte character.
void CutText(std::string& text, size_t max) {
  // A text that already fits is returned untouched; otherwise `keep` grows one whole character at
  // a time until the next character would pass `max`.
  if (text.size() <= max) return;
  size_t keep = 0;
  while (keep < text.size()) {
    // A lead byte counts as two only when its trail byte follows, so a lone lead byte at the very
    // end is kept or dropped as one byte.
    size_t step = (IsCp932LeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size()) ? 2 : 1;
    // For example, with max 3 and "ab" followed by a two-byte character: 'a' gives keep 1, 'b'
    // gives keep 2, and the two-byte character would reach 4, so the text is cut to 2 bytes.
    if (keep + step > max) break;
    keep += step;
  }
  text.resize(keep);
}

}  // namespace

// ---- the reader

ReadOutcome TScnPlay::ReadRecords() {
  for (;;) {
    // The budget is decremented before the test, so a pass starting with work_left_ at 3 executes
    // three records and stops on the fourth read.
    if (--work_left_ < 0) return ReadOutcome::kStop;
    // The end of the file's bytes (its appended 0xFF, or a record cut short by the end) reads as
    // the end of the file.
    const size_t end = image_.FileSize();
    const size_t pos = image_.ReadPosition();
    if (pos >= end) return EndOfFile();
    const uint8_t* bytes = image_.Resident().data();
    // The length byte counts itself: the record spans bytes pos to pos+len-1, with the opcode at
    // pos+1, and the next record starts at pos+len.
    const uint8_t len = bytes[pos];
    // A zero length ends the whole scenario and stops the player. This differs from the end of the
    // file, which returns to a pending call when there is one.
    if (len == 0) {
      EndScenario();
      return ReadOutcome::kStop;
    }
    // A record cut short by the end moves the position to the end, so every later pass also sees
    // the end of the file.
    if (pos + len > end) {
      image_.SetReadPosition(end);
      return EndOfFile();
    }
    // The record is executed from a copy, and the position is advanced first. A handler that jumps
    // or returns may load another file, and a call record pushes the position of the record after
    // itself.
    std::memcpy(work_.data(), bytes + pos, len);
    image_.SetReadPosition(pos + len);
    ++records_executed_;
    ReadOutcome outcome = ExecuteRecord(std::span<const uint8_t>(work_.data(), len));
    // Only kContinue reads on; kStop and kAgain both end the pass and hand their outcome to the
    // caller.
    if (outcome != ReadOutcome::kContinue) return outcome;
  }
}

// ---- opcodes

ReadOutcome TScnPlay::Execute(std::span<const uint8_t> record) { return ExecuteRecord(record); }

// Records are decoded with the command table; a record that does not decode (a field past its
// end, a string without its zero byte, an unknown opcode or form) is passed over.
ReadOutcome TScnPlay::ExecuteRecord(std::span<const uint8_t> record) {
  const DecodeResult decoded = DecodeRecord(record);
  if (!decoded.ok()) return ReadOutcome::kContinue;
  const DecodedRecord& r = decoded.record;
  const CommandSpec& entry_def = *r.command;
  switch (entry_def.opcode) {
    case 0x01:
      // The value field is handed to the hook as a signed 16-bit number.
      if (hooks.Opcode1) hooks.Opcode1(static_cast<int16_t>(r.Number("value")));
      return ReadOutcome::kContinue;
    case 0x07:
      ReadMark(static_cast<uint32_t>(r.Number("message")));
      return ReadOutcome::kContinue;
    case 0x09: {
      std::string text(r.Text("text"));
      // The filter runs before the cut because it may lengthen the text. The backlog and the
      // window then receive the same cut text.
      if (hooks.TextFilter) hooks.TextFilter(text);
      CutText(text, kMaxFilteredText);
      backlog_->AddText(text);
      state_ = kStateRevealing;
      windows_->ShowText(text);
      // The pass stops so that the reveal state set above runs before any later record is read.
      return ReadOutcome::kStop;
    }
    case 0x0A:
      // In a frameless window a line break does nothing, and nothing is added to the backlog
      // either.
      if (windows_->Frameless()) return ReadOutcome::kContinue;
      backlog_->AddPageSeparator();
      if (windows_->EndLine()) state_ = kStatePageWait;
      // The page wait is entered only when EndLine reports true; the pass ends in either case.
      return ReadOutcome::kAgain;
    case '!':
      // The call is pushed before the jump even though Jump may fail to load its file. Its
      // position already points past this record, so a return resumes at the record that follows.
      if (r.Find("call")) PushCall(image_.CurrentFile(), Position());
      Jump(std::string(r.Text("target")));
      return ReadOutcome::kContinue;
    case '#':
      // The voice operands start after the length byte and the opcode.
      sound_->Voice(record.subspan(2));
      return ReadOutcome::kAgain;
    case '$':
      SetSkip(false);
      if (entry_def.name == "buttons.clear") {
        buttons_->ClearAll();
      } else if (entry_def.name == "buttons.layout") {
        buttons_->Layout(Int(r, "x"), Int(r, "y"), Int(r, "dx"), Int(r, "dy"));
      } else if (entry_def.name == "button.remove") {
        buttons_->Remove(r.Text("name"));
      } else {
        buttons_->Define(Int(r, "x"), Int(r, "y"), r.Text("name"), r.Text("target"), r.Text("look"));
      }
      return ReadOutcome::kContinue;
    case '%': {
      std::string name(r.Text("name"));
      if (!name.empty() && hooks.TextFilter) hooks.TextFilter(name);
      windows_->Speaker(name, r.Text("face"));
      // The speaker's backlog entry takes the replay reference set by the voice record before it,
      // which Jump and Return clear. An empty name reaches the window but adds no entry to the
      // backlog.
      if (!name.empty()) backlog_->AddSpeaker(name, sound_->ReplayReference());
      return ReadOutcome::kContinue;
    }
    case '&':
      scene_name_ = std::string(r.Text("name"));
      return ReadOutcome::kContinue;
    case '*':
      pictures_->WindowEffect(Int(r, "effect"));
      return ReadOutcome::kStop;
    case kOpcodeSystem:
      return ExecuteSystem(r);
    case ':':
      return ReadOutcome::kContinue;
    case '>':
      if (entry_def.fields.empty() || !hooks.ExternalCommand) return ReadOutcome::kContinue;
      // Without fields or without a hook the record is passed over. A hook that returns false ends
      // the pass with kAgain.
      return hooks.ExternalCommand(r.Text("text")) ? ReadOutcome::kContinue : ReadOutcome::kAgain;
    case '?':
      SetSkip(false);
      if (entry_def.name == "choices.clear") {
        buttons_->ClearAll();
      } else {
        buttons_->Choice(r.Text("text"), r.Text("target"));
      }
      return ReadOutcome::kContinue;
    case '@':
    case 0xFF:
      return EndOfFile();
    case 'B':
      buttons_->RegionButton(Int(r, "register"), r.Text("resource"), r.Text("label"), r.Text("target"));
      return ReadOutcome::kContinue;
    case 'C': {
      const int frames = Int(r, "frames");
      countdown_ = frames;
      // A frame count of 0 waits for the player with no timeout; any other count starts a timed
      // wait with that countdown.
      state_ = frames != 0 ? kStateTimedWait : kStateWaitPlayer;
      return ReadOutcome::kStop;
    }
    case 'F': {
      const int slot = Int(r, "flag");
      // A slot outside the flag array is ignored, and FlagWritten is not called for it.
      if (slot < 0 || slot >= static_cast<int>(kFlagCount)) return ReadOutcome::kContinue;
      // An op of '-' clears the flag; every other op sets it to 1.
      variables_.Flags[slot] = r.Number("op") == '-' ? 0 : 1;
      if (hooks.FlagWritten) hooks.FlagWritten(slot);
      return ReadOutcome::kContinue;
    }
    case 'G':
      pictures_->SetSlot(Int(r, "slot"), Int(r, "x"), Int(r, "y"), r.Text("name"));
      return ReadOutcome::kContinue;
    case 'L':
      // A close request is passed to the window as the name prefixed with "-".
      windows_->SelectRecord(entry_def.name == "window.close" ? "-" + std::string(r.Text("name"))
                                                              : std::string(r.Text("name")));
      return ReadOutcome::kContinue;
    case 'M':
      sound_->Music(static_cast<char>(r.Number("mode")), Int(r, "track"));
      return ReadOutcome::kStop;
    case 'P': {
      if (entry_def.name == "overlay.none") return ReadOutcome::kContinue;
      const bool waits = pictures_->Overlay(static_cast<char>(r.Number("kind")), static_cast<uint8_t>(r.Number("mode")),
                                            entry_def.name == "overlay.remove", r.Text("name"));
      // The pass stops only when Overlay reports that it waits.
      return waits ? ReadOutcome::kStop : ReadOutcome::kContinue;
    }
    case 'R': {
      const int slot = Int(r, "register");
      if (slot < 0 || slot >= static_cast<int>(kRegisterCount)) return ReadOutcome::kContinue;
      const char op = static_cast<char>(r.Number("op"));
      const int operand_field = Int(r, "operand");
      const uint16_t operand =
          static_cast<uint16_t>(r.Number("rkind") == 'R' ? Register(operand_field) : operand_field);
      int16_t& reg = variables_.Registers[slot];
      // The arithmetic is done in uint16_t, so it wraps: 32767 + 1 stores -32768. An op other than
      // '+', '-' or '=' leaves the register as it was, but RegisterWritten is still called.
      if (op == '+') {
        reg = static_cast<int16_t>(static_cast<uint16_t>(reg) + operand);
      } else if (op == '-') {
        reg = static_cast<int16_t>(static_cast<uint16_t>(reg) - operand);
      } else if (op == '=') {
        reg = static_cast<int16_t>(operand);
      }
      if (hooks.RegisterWritten) hooks.RegisterWritten(slot, op);
      return ReadOutcome::kContinue;
    }
    case 'W':
      sound_->Effect(Int(r, "volume"), Int(r, "flag"), r.Text("name"));
      return ReadOutcome::kStop;
    case '~':
      pictures_->Show(Int(r, "effect"));
      return ReadOutcome::kStop;
    default:
      return ReadOutcome::kContinue;
  }
}

// ---- '.' sub-commands

ReadOutcome TScnPlay::ExecuteSystem(const DecodedRecord& r) {
  const int sub = r.command->sub;
  switch (sub) {
    case 0:
      Stop();
      return ReadOutcome::kAgain;
    case 1:
    case 2: {
      bool condition = EvaluateCondition(r);
      // Sub-command 1 is "if" and 2 is "if not". When the condition fails, the position skips to
      // the matching else or end-if.
      if (sub == 2) condition = !condition;
      // A skip that ran off the end has stopped the scenario: the pass ends there.
      if (!condition && !SkipForward(true)) return ReadOutcome::kStop;
      return ReadOutcome::kContinue;
    }
    case 3:
      // Else: the condition before it held; skip the else block up to the end-of-if.
      return SkipForward(false) ? ReadOutcome::kContinue : ReadOutcome::kStop;
    case 4:
      // End-if marks where a skip lands; reading it does nothing else.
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
      // A return with no pending call ends the game, just as the end of the file does.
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
      // The deadline is measured from the base set by sub-command 16.
      deadline_ = timer_base_ + static_cast<uint32_t>(r.Number("ms"));
      // The difference is cast to int32_t so that a wrapped millisecond clock still gives the
      // right sign. For example, base 1000, ms 500 and now 1200 leave 300, so the deadline wait
      // begins; at now 1600 the result is -100 and reading goes on.
      const int64_t left = static_cast<int32_t>(deadline_ - clock_.NowMs());
      if (left >= 0 && left <= 1000000) state_ = kStateDeadline;
      return ReadOutcome::kAgain;
    }
    case 18:
      pictures_->LoadPictureSet(r.Text("name"));
      return ReadOutcome::kAgain;
    case 19:
      pictures_->ReleasePictureSet(r.Text("name"));
      return ReadOutcome::kAgain;
    case 20:
      menus_->Open1(r.Text("name"));
      return ReadOutcome::kAgain;
    case 21:
      menus_->Close1();
      return ReadOutcome::kAgain;
    case 22:
      menus_->Open2(r.Text("name"));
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
      menus_->picture_filter = r.Number("on") != 0;
      return ReadOutcome::kContinue;
    case 27:
      menus_->EnableItem(r.Text("name"));
      return ReadOutcome::kContinue;
    case 28: {
      const std::string_view items = r.Text("name");
      menus_->DisableItems(items);
      // A disable record with no item names ends the pass; one with names reads on.
      return items.empty() ? ReadOutcome::kAgain : ReadOutcome::kContinue;
    }
    case 29:
      menus_->selected_item = Int(r, "value");
      return ReadOutcome::kContinue;
    case 30:
      menus_->scenario_filter = r.Number("on") != 0;
      return ReadOutcome::kContinue;
    case 31:
    case 32: {
      const bool seen = FileSeen(r.Text("file"));
      // Sub-command 31 skips its block when the file has not been seen, and 32 skips it when the
      // file has been seen.
      if ((sub == 31 ? !seen : seen) && !SkipForward(true)) return ReadOutcome::kStop;
      return ReadOutcome::kContinue;
    }
    case 33:
      menus_->HideItem(r.Text("name"));
      return ReadOutcome::kContinue;
    case 34:
      // The external wait begins only when a hook exists and returns false; with no hook the pass
      // simply ends.
      if (hooks.ExternalWait && !hooks.ExternalWait(r.Text("name"))) state_ = kStateExternalWait;
      return ReadOutcome::kAgain;
    case 35:
      pictures_->PlayFrameAnimation(r.Number("loop") == 'L', r.Text("file"));
      return ReadOutcome::kAgain;
    case 36:
      // The return happens only while the scenario filter is on and a call is pending; otherwise
      // the record does nothing but end the pass.
      if (menus_->scenario_filter && !call_stack_.empty()) Return();
      return ReadOutcome::kAgain;
    case 39:
      pictures_->SetTransitionSteps(Int(r, "value"));
      return ReadOutcome::kAgain;
    case 40:
      state_ = kStateCornerWait;
      return ReadOutcome::kAgain;
    case 41:
      menus_->SelectItem(r.Text("name"));
      return ReadOutcome::kContinue;
    case 42:
      pictures_->Scroll(Int(r, "xlimit"), Int(r, "ylimit"), Int(r, "dx"), Int(r, "dy"));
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

bool TScnPlay::EvaluateCondition(const DecodedRecord& r) {
  switch (r.Number("kind")) {
    case 'F': {
      const int slot = Int(r, "flag");
      // A FlagRead hook, when set, takes the place of the player's own flag array.
      const uint8_t value = hooks.FlagRead ? hooks.FlagRead(slot) : Flag(slot);
      // A sense of '+' is true when the flag is set; every other sense is true when the flag is
      // clear.
      return r.Number("sense") == '+' ? value != 0 : value == 0;
    }
    case 'R': {
      const int16_t left = Register(Int(r, "left"));
      const int right_field = Int(r, "right");
      const int16_t right = r.Number("rkind") == 'R' ? Register(right_field) : static_cast<int16_t>(right_field);
      const int64_t op = r.Number("op");
      // The operator packs up to two characters with the first in the low byte. For "<=", op1 is
      // '<' and op2 is '=', so the test is left <= right. A single "<" has a zero op2 and tests
      // left < right.
      const char op1 = static_cast<char>(op & 0xFF), op2 = static_cast<char>((op >> 8) & 0xFF);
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
      // This is the same test that sub-commands 31 and 32 make.
      return FileSeen(r.Text("file"));
    default:
      return false;
  }
}

}  // namespace tessel
