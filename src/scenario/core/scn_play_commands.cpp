// TScnPlay record reader and command handlers: one handler per command-table handler id, covering
// every opcode and '.' sub-command with its outcome (continue, stop, again), the conditions of
// if/if-not and the flag and register records.
//
// Sections: record fields; the reader; dispatch (opcodes, '.' sub-commands); conditions.
#include <algorithm>
#include <array>
#include <cstring>

#include "common/text.h"
#include "formats/archive.h"
#include "scenario/backlog/backlog.h"
#include "scenario/buttons/script_buttons.h"
#include "scenario/buttons/script_menus.h"
#include "scenario/core/scn_play.h"
#include "scenario/pictures/picture_commands.h"
#include "scenario/records/command_table.h"
#include "scenario/sound/scenario_sound.h"
#include "scenario/windows/message_windows.h"

namespace tessel {
namespace {

// A numeric field of a decoded record as an int (every numeric field fits).
int Int(const RecordView& r, FieldName name) { return static_cast<int>(r.Number(name)); }

using F = FieldName;

constexpr size_t kMaxFilteredText = 252;  // a stored text record must fit its length byte

// Cuts a text to at most `max` bytes without splitting a two-byte character.
void CutText(std::string& text, size_t max) {
  if (text.size() <= max) return;
  size_t keep = 0;
  while (keep < text.size()) {
    // A lead byte at the very last position has no trail byte there, so it counts as a single
    // byte. With max 3, a two-byte character starting at offset 2 would end at 4, so the cut keeps
    // only 2 bytes.
    size_t step = (IsCp932LeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size()) ? 2 : 1;
    if (keep + step > max) break;
    keep += step;
  }
  text.resize(keep);
}

}  // namespace

// ---- the reader

ReadOutcome TScnPlay::ReadRecords() {
  // Each record costs one unit of work_left_. With work_left_ at n, exactly n records run before
  // the n+1th decrement goes negative.
  for (;;) {
    // The budget runs out before the read position moves, so the next pass reads this same record
    // again.
    if (--work_left_ < 0) return ReadOutcome::kStop;
    // The end of the file's bytes (its appended 0xFF, or a record cut short by the end) reads as
    // the end of the file.
    const size_t end = image_.FileSize();
    const size_t pos = image_.ReadPosition();
    if (pos >= end) return EndOfFile();
    const uint8_t* bytes = image_.Resident().data();
    // The first byte is the record's whole length, this byte included, so a record is 1 to 255
    // bytes long.
    const uint8_t len = bytes[pos];
    // A zero length could never advance the read position, so it ends the scenario instead of
    // being read.
    if (len == 0) {
      EndScenario();
      return ReadOutcome::kStop;
    }
    // A record cut short by the end of the file is dropped. The position moves to the end so that
    // any later read also meets the end of the file.
    if (pos + len > end) {
      image_.SetReadPosition(end);
      return EndOfFile();
    }
    // The length is at most 255 bytes, so the record always fits the 512-byte work area, and
    // handlers decode from this copy rather than from the resident buffer.
    std::memcpy(work_.data(), bytes + pos, len);
    // The position moves past the record before its handler runs. A call therefore pushes the next
    // record's offset as its return point, and a jump simply overwrites the position.
    image_.SetReadPosition(pos + len);
    ++records_executed_;
    ReadOutcome outcome = ExecuteRecord(std::span<const uint8_t>(work_.data(), len));
    // Both kStop and kAgain leave the loop and are handed to the caller; only kAgain asks for one
    // more pass of the state machine.
    if (outcome != ReadOutcome::kContinue) return outcome;
  }
}

// ---- dispatch

ReadOutcome TScnPlay::Execute(std::span<const uint8_t> record) { return ExecuteRecord(record); }

// One handler per CommandHandler value. Each gets the player, the decoded record and its bytes,
// and asks only for fields of the rows that name it.
class TScnPlay::CommandHandlers {
 public:
  using Handler = ReadOutcome (*)(TScnPlay& p, const RecordView& r, std::span<const uint8_t> bytes);
  // The table is indexed by the CommandHandler value held in the decoded record's command-table
  // row.
  static const std::array<Handler, kCommandHandlerCount> kTable;

  // ---- opcodes

  static ReadOutcome Nothing(TScnPlay&, const RecordView& r, std::span<const uint8_t>) {
    // Rows with no action still end the pass when their table outcome is kAgain, so the state
    // machine runs again.
    return r.command->outcome == Outcome::kAgain ? ReadOutcome::kAgain : ReadOutcome::kContinue;
  }
  static ReadOutcome Hook1(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    if (p.hooks.Opcode1) p.hooks.Opcode1(static_cast<int16_t>(r.Number(F::kValue)));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome ReadMark(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.ReadMark(static_cast<uint32_t>(r.Number(F::kMessage)));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Text(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    // The text is copied because the filter hook may rewrite it in place.
    std::string text(r.Text(F::kText));
    if (p.hooks.TextFilter) p.hooks.TextFilter(text);
    // The cut comes after the filter, since the filter may lengthen the text past the 252 bytes a
    // stored text record can hold.
    CutText(text, kMaxFilteredText);
    p.backlog_->AddText(text);
    // The revealing state is set before the window takes the text, so ApplyWindows applies the
    // window's requests in that state. The backlog and the window both get the filtered, cut text.
    p.state_ = kStateRevealing;
    p.windows_->ShowText(text);
    p.ApplyWindows();
    // Text ends the pass; the reveal goes on in later frames under kStateRevealing.
    return ReadOutcome::kStop;
  }
  static ReadOutcome LineEnd(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    // In a frameless window a line end does nothing at all: there is no page separator and no page
    // wait.
    if (p.windows_->Frameless()) return ReadOutcome::kContinue;
    p.backlog_->AddPageSeparator();
    // Only when EndLine reports true does the player wait for a page. Either way the pass ends
    // with kAgain so the new state is acted on.
    if (p.windows_->EndLine()) p.state_ = kStatePageWait;
    return ReadOutcome::kAgain;
  }
  static ReadOutcome Call(TScnPlay& p, const RecordView& r, std::span<const uint8_t> bytes) {
    // Position() is already past this record, so the return resumes at the next record.
    p.PushCall(p.image_.CurrentFile(), p.Position());
    return Jump(p, r, bytes);
  }
  static ReadOutcome Jump(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.Jump(std::string(r.Text(F::kTarget)));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Voice(TScnPlay& p, const RecordView&, std::span<const uint8_t> bytes) {
    // The voice gets the record's raw bytes after its first two, the length byte and the one after
    // it.
    p.sound_->Voice(bytes.subspan(2));
    return ReadOutcome::kAgain;
  }
  static ReadOutcome ButtonsClear(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    // Each button-setup record turns skip mode off, so skipping halts once a choice is being
    // built.
    p.SetSkip(false);
    p.buttons_->ClearAll();
    return ReadOutcome::kContinue;
  }
  static ReadOutcome ButtonsLayout(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.SetSkip(false);
    p.buttons_->Layout(Int(r, F::kX), Int(r, F::kY), Int(r, F::kDx), Int(r, F::kDy));
    p.ApplyButtons();
    return ReadOutcome::kContinue;
  }
  static ReadOutcome ButtonRemove(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.SetSkip(false);
    p.buttons_->Remove(r.Text(F::kName));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome ButtonDefine(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.SetSkip(false);
    p.buttons_->Define(Int(r, F::kX), Int(r, F::kY), r.Text(F::kName), r.Text(F::kTarget), r.Text(F::kLook));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Speaker(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    std::string name(r.Text(F::kName));
    // An empty speaker name is not filtered and gets no backlog entry.
    if (!name.empty() && p.hooks.TextFilter) p.hooks.TextFilter(name);
    p.windows_->Speaker(name, r.Text(F::kFace));
    // A frameless page opened by the speaker's line: the hooks and the hover come before the line.
    p.ApplyWindows();
    // The speaker line is drawn only after the windows' requests are applied, as the comment above
    // requires.
    p.windows_->DrawSpeakerLine(name);
    if (!name.empty()) p.backlog_->AddSpeaker(name, p.sound_->ReplayReference());
    return ReadOutcome::kContinue;
  }
  static ReadOutcome SceneName(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.scene_name_ = std::string(r.Text(F::kName));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome WindowEffect(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->WindowEffect(Int(r, F::kEffect));
    p.ApplyPictures();
    // A window effect ends the pass; its frames run later.
    return ReadOutcome::kStop;
  }
  static ReadOutcome External(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    if (!p.hooks.ExternalCommand) return ReadOutcome::kContinue;
    // With no hook the command counts as done. A hook answering false ends the pass with kAgain
    // instead of reading on.
    return p.hooks.ExternalCommand(r.Text(F::kText)) ? ReadOutcome::kContinue : ReadOutcome::kAgain;
  }
  static ReadOutcome Choice(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.SetSkip(false);
    p.buttons_->Choice(r.Text(F::kText), r.Text(F::kTarget));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome EndOfFile(TScnPlay& p, const RecordView&, std::span<const uint8_t>) { return p.EndOfFile(); }
  static ReadOutcome RegionButton(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.buttons_->RegionButton(Int(r, F::kRegister), r.Text(F::kResource), r.Text(F::kLabel), r.Text(F::kTarget));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Wait(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    const int frames = Int(r, F::kFrames);
    p.countdown_ = frames;
    // A count of 0 waits for the player; any other count is a timed wait of that many frames. For
    // example, 30 sets countdown_ to 30 and the state to kStateTimedWait.
    p.state_ = frames != 0 ? kStateTimedWait : kStateWaitPlayer;
    return ReadOutcome::kStop;
  }
  static ReadOutcome Flag(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    const int slot = Int(r, F::kFlag);
    // Out-of-range slots are ignored, and the FlagWritten hook is not called for them.
    if (slot < 0 || slot >= static_cast<int>(kFlagCount)) return ReadOutcome::kContinue;
    // Op '-' clears the flag; any other op sets it to 1.
    p.variables_.Flags[slot] = r.Number(F::kOp) == '-' ? 0 : 1;
    if (p.hooks.FlagWritten) p.hooks.FlagWritten(slot);
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Picture(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->SetSlot(Int(r, F::kSlot), Int(r, F::kX), Int(r, F::kY), r.Text(F::kName));
    p.ApplyPictures();
    return ReadOutcome::kContinue;
  }
  static ReadOutcome WindowSelect(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.windows_->SelectRecord(std::string(r.Text(F::kName)));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome WindowClose(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    // Closing reuses SelectRecord with the window name prefixed by "-".
    p.windows_->SelectRecord("-" + std::string(r.Text(F::kName)));
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Music(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.sound_->Music(static_cast<char>(r.Number(F::kMode)), Int(r, F::kTrack));
    // Starting music ends the pass.
    return ReadOutcome::kStop;
  }
  static ReadOutcome Overlay(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    return ShowOverlay(p, r, false);
  }
  static ReadOutcome OverlayRemove(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    return ShowOverlay(p, r, true);
  }
  static ReadOutcome Register(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    const int slot = Int(r, F::kRegister);
    if (slot < 0 || slot >= static_cast<int>(kRegisterCount)) return ReadOutcome::kContinue;
    const char op = static_cast<char>(r.Number(F::kOp));
    const int operand_field = Int(r, F::kOperand);
    const uint16_t operand =
        static_cast<uint16_t>(r.Number(F::kRkind) == 'R' ? p.Register(operand_field) : operand_field);
    int16_t& reg = p.variables_.Registers[slot];
    if (op == '+') {
      // The arithmetic is done unsigned so it wraps: 32767 + 1 stores -32768.
      reg = static_cast<int16_t>(static_cast<uint16_t>(reg) + operand);
    } else if (op == '-') {
      reg = static_cast<int16_t>(static_cast<uint16_t>(reg) - operand);
    } else if (op == '=') {
      reg = static_cast<int16_t>(operand);
    }
    // The hook fires for every in-range slot, even when the op matched none of '+', '-' or '='.
    if (p.hooks.RegisterWritten) p.hooks.RegisterWritten(slot, op);
    return ReadOutcome::kContinue;
  }
  static ReadOutcome SoundEffect(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.sound_->Effect(Int(r, F::kVolume), Int(r, F::kFlag), r.Text(F::kName));
    // A sound effect ends the pass.
    return ReadOutcome::kStop;
  }
  static ReadOutcome Show(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->Show(Int(r, F::kEffect));
    p.ApplyPictures();
    return ReadOutcome::kStop;
  }

  // ---- '.' sub-commands

  static ReadOutcome Stop(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.Stop();
    // After Stop the pass ends with kAgain so the state machine sees the stopped player.
    return ReadOutcome::kAgain;
  }
  static ReadOutcome If(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    return SkipUnless(p, p.EvaluateCondition(r));
  }
  static ReadOutcome IfNot(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    return SkipUnless(p, !p.EvaluateCondition(r));
  }
  static ReadOutcome Else(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    // The condition before it held; skip the else block up to the end-of-if.
    return p.SkipForward(false) ? ReadOutcome::kContinue : ReadOutcome::kStop;
  }
  // End-if needs no action; it only reruns the state machine, which is why kEndIf is mapped here.
  static ReadOutcome Again(TScnPlay&, const RecordView&, std::span<const uint8_t>) { return ReadOutcome::kAgain; }
  static ReadOutcome Select(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    // Entering button selection first clears the keep-window and close-subwindow requests and
    // marks the screen for repainting.
    p.pictures_->SetKeepWindow(false);
    p.pictures_->SetCloseSubWindow(false);
    p.screen_dirty_ = true;
    p.menus_->Redraw();
    p.ApplyMenus();
    p.state_ = kStateButtonSelection;
    if (p.hooks.Proceed) p.hooks.Proceed(p);
    return ReadOutcome::kAgain;
  }
  static ReadOutcome Return(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    if (!p.call_stack_.empty()) {
      p.Return();
    } else {
      p.state_ = kStateEnded;
    }
    return ReadOutcome::kAgain;
  }
  static ReadOutcome WindowNotice(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    // Sub-command 9 reports 0 to the hook; every other sub-command on this handler reports 1.
    if (p.hooks.WindowShownByPlayer) p.hooks.WindowShownByPlayer(r.command->sub == 9 ? 0 : 1);
    return ReadOutcome::kAgain;
  }
  static ReadOutcome SystemHook(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    if (p.hooks.SystemHook) p.hooks.SystemHook(r.command->sub);
    return ReadOutcome::kAgain;
  }
  static ReadOutcome KeepWindow(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.pictures_->SetKeepWindow(true);
    return ReadOutcome::kContinue;
  }
  static ReadOutcome KeepWindowOff(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.pictures_->SetKeepWindow(false);
    p.screen_dirty_ = true;
    return ReadOutcome::kAgain;
  }
  static ReadOutcome TimerStart(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    // This only sets the base; a later timer-wait record measures its deadline from it.
    p.timer_base_ = p.clock_.NowMs();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome TimerWait(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.deadline_ = p.timer_base_ + static_cast<uint32_t>(r.Number(F::kMs));
    // The difference is taken as a signed 32-bit value, so the test survives the clock wrapping.
    // For example, base 1000 and 500 ms with now at 1200 leaves 300, which waits. With now at 1600
    // it leaves -100, so there is no wait.
    const int64_t left = static_cast<int32_t>(p.deadline_ - p.clock_.NowMs());
    // A deadline already passed, or more than 1,000,000 ms away, starts no wait and reading simply
    // goes on.
    if (left >= 0 && left <= 1000000) p.state_ = kStateDeadline;
    return ReadOutcome::kAgain;
  }
  static ReadOutcome PictureSetLoad(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->LoadPictureSet(r.Text(F::kName));
    return ReadOutcome::kAgain;
  }
  static ReadOutcome PictureSetFree(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->ReleasePictureSet(r.Text(F::kName));
    return ReadOutcome::kAgain;
  }
  static ReadOutcome MenuOpen(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.menus_->Open1(r.Text(F::kName));
    p.ApplyMenus();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome MenuClose(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.menus_->Close1();
    p.ApplyMenus();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome Menu2Open(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.menus_->Open2(r.Text(F::kName));
    p.ApplyMenus();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome Menu2Close(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.menus_->Close2();
    p.ApplyMenus();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome CloseSubWindow(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.pictures_->SetCloseSubWindow(true);
    return ReadOutcome::kContinue;
  }
  static ReadOutcome Redisplay(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.pictures_->Redisplay();
    p.ApplyPictures();
    return ReadOutcome::kAgain;
  }
  // The filters and menu 1's items; a disabling record without a name reads on at the next frame.
  static ReadOutcome MenuItem(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    // All menu and filter records share this handler; the menus decode the rest of the record from
    // its row.
    p.menus_->ItemRecord(r);
    p.ApplyMenus();
    const bool empty_disable = r.command->handler == CommandHandler::kMenuDisable && r.Text(F::kName).empty();
    // Only a disabling record with an empty name ends the pass; every other menu record reads on.
    return empty_disable ? ReadOutcome::kAgain : ReadOutcome::kContinue;
  }
  static ReadOutcome MenuValue(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.menus_->selected_item = Int(r, F::kValue);
    return ReadOutcome::kContinue;
  }
  static ReadOutcome IfSeen(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    return SkipUnless(p, p.FileSeen(r.Text(F::kFile)));
  }
  static ReadOutcome IfNotSeen(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    return SkipUnless(p, !p.FileSeen(r.Text(F::kFile)));
  }
  static ReadOutcome ExternalWait(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    // There is no wait when the hook is missing or answers true. A false answer enters the
    // external wait, which a right click cancels.
    if (p.hooks.ExternalWait && !p.hooks.ExternalWait(r.Text(F::kName))) p.state_ = kStateExternalWait;
    return ReadOutcome::kAgain;
  }
  static ReadOutcome FrameAnimation(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    // Loop field 'L' asks for a looping animation.
    p.pictures_->PlayFrameAnimation(r.Number(F::kLoop) == 'L', r.Text(F::kFile));
    p.ApplyPictures();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome MenuReturn(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    // The return happens only while a scenario filter is set and a call is on the stack; otherwise
    // the record only ends the pass.
    if (p.menus_->scenario_filter && !p.call_stack_.empty()) p.Return();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome TransitionSteps(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->SetTransitionSteps(Int(r, F::kValue));
    return ReadOutcome::kAgain;
  }
  static ReadOutcome CornerWait(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.state_ = kStateCornerWait;
    return ReadOutcome::kAgain;
  }
  static ReadOutcome Scroll(TScnPlay& p, const RecordView& r, std::span<const uint8_t>) {
    p.pictures_->Scroll(Int(r, F::kXlimit), Int(r, F::kYlimit), Int(r, F::kDx), Int(r, F::kDy), p.state_);
    p.ApplyPictures();
    return ReadOutcome::kAgain;
  }
  static ReadOutcome AnimationWait(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.pictures_->SetKeepWindow(false);
    p.pictures_->SetCloseSubWindow(false);
    p.screen_dirty_ = true;
    // The state is set before the pictures pick the animation to wait for and before the WaitBegan
    // hook runs, so both see kStateAnimationWait.
    p.state_ = kStateAnimationWait;
    p.pictures_->WaitForLastAnimation();
    if (p.hooks.WaitBegan) p.hooks.WaitBegan(p, kWaitBeganAnimation);
    return ReadOutcome::kAgain;
  }
  static ReadOutcome ClearWindow(TScnPlay& p, const RecordView&, std::span<const uint8_t>) {
    p.pictures_->ClearWindow();
    p.ApplyPictures();
    return ReadOutcome::kAgain;
  }

 private:
  // A false condition skips its block; a skip that ran off the end has stopped the scenario, and
  // the pass ends there.
  static ReadOutcome SkipUnless(TScnPlay& p, bool condition) {
    // A true condition reads on into the block. A false one skips forward with true, which per the
    // header also stops at an else.
    if (!condition && !p.SkipForward(true)) return ReadOutcome::kStop;
    return ReadOutcome::kContinue;
  }
  static ReadOutcome ShowOverlay(TScnPlay& p, const RecordView& r, bool remove) {
    const bool waits = p.pictures_->Overlay(static_cast<char>(r.Number(F::kKind)),
                                            static_cast<uint8_t>(r.Number(F::kMode)), remove, r.Text(F::kName));
    p.ApplyPictures();
    // An overlay reports whether it has to wait; if it does, the pass ends there.
    return waits ? ReadOutcome::kStop : ReadOutcome::kContinue;
  }
};

// The handler table, filled by CommandHandler value; every value must have its handler.
constexpr std::array<TScnPlay::CommandHandlers::Handler, kCommandHandlerCount> TScnPlay::CommandHandlers::kTable = [] {
  using H = CommandHandlers;
  using enum CommandHandler;
  // The table starts all null, so any CommandHandler value that is never set stays null and fails
  // the static_assert in ExecuteRecord. Several values share MenuItem; a second set for the same
  // value would overwrite the first.
  std::array<Handler, kCommandHandlerCount> table{};
  auto set = [&table](CommandHandler id, Handler handler) { table[static_cast<size_t>(id)] = handler; };
  set(kNothing, &H::Nothing);
  set(kHook1, &H::Hook1);
  set(kReadMark, &H::ReadMark);
  set(kText, &H::Text);
  set(kLineEnd, &H::LineEnd);
  set(kCall, &H::Call);
  set(kJump, &H::Jump);
  set(kVoice, &H::Voice);
  set(kButtonsClear, &H::ButtonsClear);
  set(kButtonsLayout, &H::ButtonsLayout);
  set(kButtonRemove, &H::ButtonRemove);
  set(kButtonDefine, &H::ButtonDefine);
  set(kSpeaker, &H::Speaker);
  set(kSceneName, &H::SceneName);
  set(kWindowEffect, &H::WindowEffect);
  set(kStop, &H::Stop);
  set(kIf, &H::If);
  set(kIfNot, &H::IfNot);
  set(kElse, &H::Else);
  set(kEndIf, &H::Again);
  set(kSelect, &H::Select);
  set(kReturn, &H::Return);
  set(kWindowNotice, &H::WindowNotice);
  set(kSystemHook, &H::SystemHook);
  set(kKeepWindow, &H::KeepWindow);
  set(kKeepWindowOff, &H::KeepWindowOff);
  set(kTimerStart, &H::TimerStart);
  set(kTimerWait, &H::TimerWait);
  set(kPictureSetLoad, &H::PictureSetLoad);
  set(kPictureSetFree, &H::PictureSetFree);
  set(kMenuOpen, &H::MenuOpen);
  set(kMenuClose, &H::MenuClose);
  set(kMenu2Open, &H::Menu2Open);
  set(kMenu2Close, &H::Menu2Close);
  set(kCloseSubWindow, &H::CloseSubWindow);
  set(kRedisplay, &H::Redisplay);
  set(kMenuSeenPictures, &H::MenuItem);
  set(kMenuEnable, &H::MenuItem);
  set(kMenuDisable, &H::MenuItem);
  set(kMenuValue, &H::MenuValue);
  set(kMenuSeenFiles, &H::MenuItem);
  set(kIfSeen, &H::IfSeen);
  set(kIfNotSeen, &H::IfNotSeen);
  set(kMenuHide, &H::MenuItem);
  set(kExternalWait, &H::ExternalWait);
  set(kFrameAnimation, &H::FrameAnimation);
  set(kMenuReturn, &H::MenuReturn);
  set(kTransitionSteps, &H::TransitionSteps);
  set(kCornerWait, &H::CornerWait);
  set(kMenuSelect, &H::MenuItem);
  set(kScroll, &H::Scroll);
  set(kAnimationWait, &H::AnimationWait);
  set(kClearWindow, &H::ClearWindow);
  set(kExternal, &H::External);
  set(kChoice, &H::Choice);
  set(kEndOfFile, &H::EndOfFile);
  set(kRegionButton, &H::RegionButton);
  set(kWait, &H::Wait);
  set(kFlag, &H::Flag);
  set(kPicture, &H::Picture);
  set(kWindowSelect, &H::WindowSelect);
  set(kWindowClose, &H::WindowClose);
  set(kMusic, &H::Music);
  set(kOverlay, &H::Overlay);
  set(kOverlayRemove, &H::OverlayRemove);
  set(kRegister, &H::Register);
  set(kSoundEffect, &H::SoundEffect);
  set(kShow, &H::Show);
  return table;
}();

// Records are decoded with the command table and handled by their row's handler; a record that
// does not decode (a field past its end, a string without its zero byte, an unknown opcode or
// form) is passed over.
ReadOutcome TScnPlay::ExecuteRecord(std::span<const uint8_t> record) {
  static_assert(std::ranges::none_of(CommandHandlers::kTable, [](auto handler) { return handler == nullptr; }),
                "every command handler id needs its handler");
  const RecordViewResult decoded = DecodeRecordView(record);
  // A record that does not decode is skipped silently, and reading goes on with the next one.
  if (!decoded.ok()) return ReadOutcome::kContinue;
  const RecordView& r = decoded.record;
  // The raw bytes travel with the decoded view because some handlers, such as Voice, read them
  // directly.
  const ReadOutcome outcome = CommandHandlers::kTable[static_cast<size_t>(r.command->handler)](*this, r, record);
  // A handler asking for a field its row lacks is a fault of this code, not of the scenario.
  if (r.MissedField()) ++handler_field_faults_;
  return outcome;
}

// ---- conditions

bool TScnPlay::EvaluateCondition(const RecordView& r) {
  // The kind letter selects the test: 'F' is a flag, 'R' compares registers, and '@' asks whether
  // a file is seen. Any other kind is false.
  switch (r.Number(F::kKind)) {
    case 'F': {
      const int slot = Int(r, F::kFlag);
      // A FlagRead hook replaces the player's own flag value for the test.
      const uint8_t value = hooks.FlagRead ? hooks.FlagRead(slot) : Flag(slot);
      // Sense '+' holds when the flag is set; any other sense holds when it is clear.
      return r.Number(F::kSense) == '+' ? value != 0 : value == 0;
    }
    case 'R': {
      const int16_t left = Register(Int(r, F::kLeft));
      const int right_field = Int(r, F::kRight);
      // A literal right side is narrowed to 16 bits, the same as the register it is compared with.
      const int16_t right = r.Number(F::kRkind) == 'R' ? Register(right_field) : static_cast<int16_t>(right_field);
      const int64_t op = r.Number(F::kOp);
      // The operator's two characters are packed with the first in the low byte. For "<=", op1 is
      // '<' and op2 is '='; a one-character operator leaves op2 as 0.
      const char op1 = static_cast<char>(op & 0xFF), op2 = static_cast<char>((op >> 8) & 0xFF);
      switch (op1) {
        case '=':
          // For '=' the second character is not checked, so "=" and "==" both test equality.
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
      return FileSeen(r.Text(F::kFile));
    default:
      return false;
  }
}

}  // namespace tessel
