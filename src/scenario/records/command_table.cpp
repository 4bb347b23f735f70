// The scenario command table and the generic record decoder and encoder driven by it.
//
// Sections: field builders, symbol words, field layouts, the table, decoding, encoding, helpers.
#include "scenario/records/command_table.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "common/byte_reader.h"
#include "common/byte_writer.h"

namespace tessel {
namespace {

// ---- Field builders ----------------------------------------------------------------------------

constexpr FieldSpec Field(FieldName name, FieldType type, FieldRole role = FieldRole::kPlain) {
  // The spec is value-initialised, so size, constant, symbols and default_number start empty or
  // zero unless a builder below sets them. Each field carries both its enum id, which
  // RecordView::Require matches, and its text name from FieldNameText, which DecodedRecord::Find
  // matches and which error results report.
  FieldSpec f{};
  f.id = name;
  f.name = FieldNameText(name);
  f.type = type;
  f.role = role;
  return f;
}
// Each typed builder fixes the FieldType that ReadField and EncodeRecord switch on. Only I16, U32
// and Str take a role, and the others can get one through WithRole.
constexpr FieldSpec U8(FieldName n) { return Field(n, FieldType::kU8); }
constexpr FieldSpec I8(FieldName n) { return Field(n, FieldType::kI8); }
constexpr FieldSpec Char(FieldName n) { return Field(n, FieldType::kChar); }
constexpr FieldSpec I16(FieldName n, FieldRole r = FieldRole::kPlain) { return Field(n, FieldType::kI16, r); }
constexpr FieldSpec I32(FieldName n) { return Field(n, FieldType::kI32); }
constexpr FieldSpec U32(FieldName n, FieldRole r = FieldRole::kPlain) { return Field(n, FieldType::kU32, r); }
constexpr FieldSpec Str(FieldName n, FieldRole r = FieldRole::kPlain) { return Field(n, FieldType::kString, r); }
// A fixed-size field. ReadField reads exactly `size` bytes into a text view, EncodeRecord rejects
// text of any other length, and MakeRecord fills it with `size` zero bytes so a fresh record
// encodes.
constexpr FieldSpec Bytes(FieldName n, uint8_t size) {
  FieldSpec f = Field(n, FieldType::kBytes);
  f.size = size;
  return f;
}
// Takes every byte left in the record. It never fails, and its text may be empty.
constexpr FieldSpec Rest(FieldName n) { return Field(n, FieldType::kRest); }
// A one-byte kChar field with a fixed value. ReadField fails with kConstantMismatch when the byte
// differs, EncodeRecord writes the constant whatever value the record holds, and MakeRecord starts
// the field at it. Several Form rows test the same byte, so the constant is also what picks the
// form.
constexpr FieldSpec Const(FieldName n, uint8_t value) {
  FieldSpec f = Field(n, FieldType::kChar);
  f.constant = value;
  return f;
}
// Attaches the symbol words for the field and the number MakeRecord starts it at. Decoding and
// encoding here read and write only the number, never the words.
constexpr FieldSpec WithSymbols(FieldSpec f, std::span<const FieldSymbol> s, int64_t default_number) {
  f.symbols = s;
  f.default_number = default_number;
  return f;
}
constexpr FieldSpec WithDefault(FieldSpec f, int64_t d) {
  f.default_number = d;
  return f;
}
constexpr FieldSpec WithRole(FieldSpec f, FieldRole r) {
  f.role = r;
  return f;
}

// Packs two characters the way ReadU16LE sees two consecutive bytes, with the first character in
// the low byte. For example, Two('<', ' ') is 0x3C | (0x20 << 8), which is 0x203C. This lets a
// kU16 operator field compare against the whole two-byte operator.
constexpr int64_t Two(char a, char b) {
  return static_cast<uint8_t>(a) | (static_cast<int64_t>(static_cast<uint8_t>(b)) << 8);
}

// ---- Symbol words ------------------------------------------------------------------------------

constexpr FieldSymbol kFlagOp[] = {{'+', "set"}, {'-', "clear"}};
constexpr FieldSymbol kRegisterOp[] = {{'+', "+="}, {'-', "-="}, {'=', "="}};
constexpr FieldSymbol kFlagSense[] = {{'+', "flag"}, {'-', "noflag"}};
// Operators of one character are stored with a space as their second byte. kCondRegister reads
// them as a single kU16 field.
constexpr FieldSymbol kCompare[] = {{Two('=', '='), "=="}, {Two('=', ' '), "="},  {Two('!', '='), "!="},
                                    {Two('<', ' '), "<"},  {Two('<', '='), "<="}, {Two('>', ' '), ">"},
                                    {Two('>', '='), ">="}};
constexpr FieldSymbol kMusicMode[] = {{'P', "play"}, {'<', "fadein"}, {'>', "fadeout"}};
constexpr FieldSymbol kOverlayKind[] = {{'O', "still"}, {'A', "anim"}, {'M', "part"}};
constexpr FieldSymbol kOverlayMode[] = {{'N', "normal"}, {'s', "stopped"}, {'w', "wait"}, {'H', "reveal"}};
constexpr FieldSymbol kOnOff[] = {{1, "on"}, {0, "off"}};
constexpr FieldSymbol kLoop[] = {{'L', "loop"}, {'-', "once"}};

// Value written in an operand-kind byte when the operand is a number (anything but 'R' means that).
constexpr uint8_t kOperandValue = 'V';

// ---- Field layouts -----------------------------------------------------------------------------

using F = FieldName;

// Field layouts list the fields in record order after the length, the opcode and, for system rows,
// the sub-code byte. The byte offsets that the Form tests in kTable use count from the length
// byte.
constexpr FieldSpec kHook1[] = {I16(F::kValue)};
constexpr FieldSpec kReadMark[] = {U32(F::kMessage, FieldRole::kMessage)};
constexpr FieldSpec kText[] = {Str(F::kText)};
// The '!' constant shares opcode '!' with jump. Its row's Form tests byte 2, the first byte after
// length and opcode, so a jump whose target starts with '!' would read back as a call.
constexpr FieldSpec kCall[] = {Const(F::kCall, '!'), Str(F::kTarget, FieldRole::kTarget)};
constexpr FieldSpec kJump[] = {Str(F::kTarget, FieldRole::kTarget)};
// Voice reference: 8 bytes for the volume rule, an unused byte, the class, the source, an unused
// byte, the clip size, then the clip offset in the voice pack or (source 255) a file name.
constexpr FieldSpec kVoiceFile[] = {Bytes(F::kTag, 8), U8(F::kUnused8), U8(F::kClass), Const(F::kSource, 0xFF),
                                    U8(F::kUnused11),  U32(F::kSize),   Str(F::kFile)};
// The loose-file form is picked by byte 12. That is 2 bytes of header, 8 of tag, the unused byte
// and the class, which puts the source byte at offset 12. Any other source reads with this pack
// layout.
constexpr FieldSpec kVoicePack[] = {Bytes(F::kTag, 8), U8(F::kUnused8), U8(F::kClass),  U8(F::kSource),
                                    U8(F::kUnused11),  U32(F::kSize),   U32(F::kOffset)};
constexpr FieldSpec kButtonsClear[] = {U8(F::kUnused)};
// The '[' constant is byte 2, which the buttons.layout Form tests. A plain button whose x has '['
// as its low byte would therefore decode as a layout.
constexpr FieldSpec kButtonsLayout[] = {Const(F::kLayout, '['), I16(F::kX), I16(F::kY), I16(F::kDx), I16(F::kDy)};
// x occupies bytes 2 and 3 and y bytes 4 and 5, so the '-' constant lands on byte 6, the offset
// the button.remove Form tests.
constexpr FieldSpec kButtonRemove[] = {I16(F::kX), I16(F::kY), Const(F::kRemove, '-'), Str(F::kName)};
constexpr FieldSpec kButton[] = {I16(F::kX), I16(F::kY), Str(F::kName), Str(F::kTarget, FieldRole::kTarget),
                                 Str(F::kLook)};
constexpr FieldSpec kSpeaker[] = {Str(F::kName), Str(F::kFace)};
constexpr FieldSpec kString[] = {Str(F::kName)};
constexpr FieldSpec kEffect[] = {I16(F::kEffect)};
// In system records the sub-code is byte 2, so this kind constant is byte 3, which the three
// if/ifnot Forms test against 'F', 'R' and '@'.
constexpr FieldSpec kCondFlag[] = {Const(F::kKind, 'F'), WithSymbols(Char(F::kSense), kFlagSense, '+'),
                                   I16(F::kFlag, FieldRole::kFlag)};
// The operator is read as one kU16 so both of its characters compare at once against kCompare. The
// operand-kind byte defaults to kOperandValue, and a fresh record treats the right side as a
// number.
constexpr FieldSpec kCondRegister[] = {
    Const(F::kKind, 'R'), WithDefault(WithRole(Char(F::kRkind), FieldRole::kOperandKind), kOperandValue),
    WithSymbols(Field(F::kOp, FieldType::kU16), kCompare, Two('=', '=')), I16(F::kLeft, FieldRole::kRegister),
    I16(F::kRight, FieldRole::kRegisterOrValue)};
constexpr FieldSpec kCondSeen[] = {Const(F::kKind, '@'), Str(F::kFile, FieldRole::kScenarioFile)};
constexpr FieldSpec kMilliseconds[] = {I32(F::kMs)};
constexpr FieldSpec kSysString[] = {Str(F::kName)};
constexpr FieldSpec kSysFile[] = {Str(F::kFile, FieldRole::kScenarioFile)};
constexpr FieldSpec kSysOnOff[] = {WithSymbols(U8(F::kOn), kOnOff, 1)};
constexpr FieldSpec kSysValue[] = {I16(F::kValue)};
constexpr FieldSpec kFrameAnim[] = {WithSymbols(Char(F::kLoop), kLoop, '-'), Str(F::kFile)};
constexpr FieldSpec kScroll[] = {I16(F::kXlimit), I16(F::kYlimit), I16(F::kDx), I16(F::kDy)};
// Catch-all system layout: the code byte followed by everything left in the record as raw data.
constexpr FieldSpec kSysOther[] = {Field(F::kCode, FieldType::kU8, FieldRole::kSubCode), Rest(F::kData)};
constexpr FieldSpec kLabel[] = {Str(F::kName, FieldRole::kLabel)};
constexpr FieldSpec kExternal[] = {Str(F::kText)};
constexpr FieldSpec kChoice[] = {Str(F::kText), Str(F::kTarget, FieldRole::kTarget)};
constexpr FieldSpec kRegionButton[] = {I16(F::kRegister, FieldRole::kRegister), Str(F::kResource), Str(F::kLabel),
                                       Str(F::kTarget, FieldRole::kTarget)};
constexpr FieldSpec kFrames[] = {I16(F::kFrames)};
constexpr FieldSpec kFlag[] = {WithSymbols(Char(F::kOp), kFlagOp, '+'), I16(F::kFlag, FieldRole::kFlag)};
constexpr FieldSpec kPicture[] = {I16(F::kSlot), I16(F::kX), I16(F::kY), Str(F::kName)};
constexpr FieldSpec kWindowClose[] = {Const(F::kClose, '-'), Str(F::kName)};
constexpr FieldSpec kMusic[] = {WithSymbols(Char(F::kMode), kMusicMode, 'P'), I16(F::kTrack)};
// Holds only the kind byte. Its Form matches a record of length 3, that is length, opcode and
// kind.
constexpr FieldSpec kOverlayNone[] = {WithSymbols(Char(F::kKind), kOverlayKind, 'O')};
// Kind is byte 2 and mode is byte 3, so the '-' constant is byte 4, which the overlay.remove Form
// tests.
constexpr FieldSpec kOverlayRemove[] = {WithSymbols(Char(F::kKind), kOverlayKind, 'O'),
                                        WithSymbols(Char(F::kMode), kOverlayMode, 'N'), Const(F::kRemove, '-'),
                                        Str(F::kName)};
constexpr FieldSpec kOverlay[] = {WithSymbols(Char(F::kKind), kOverlayKind, 'O'),
                                  WithSymbols(Char(F::kMode), kOverlayMode, 'N'), Str(F::kName)};
constexpr FieldSpec kRegister[] = {WithSymbols(Char(F::kOp), kRegisterOp, '='), I16(F::kRegister, FieldRole::kRegister),
                                   WithDefault(WithRole(Char(F::kRkind), FieldRole::kOperandKind), kOperandValue),
                                   I16(F::kOperand, FieldRole::kRegisterOrValue)};
// The sound flag is signed, so EncodeRecord accepts -128 to 127 for it.
constexpr FieldSpec kSound[] = {I16(F::kVolume), I8(F::kFlag), U8(F::kUnused), Str(F::kName)};

// Shared empty layout for rows whose record is only the header bytes.
constexpr std::span<const FieldSpec> kNoFields{};

// ---- The table ---------------------------------------------------------------------------------

using enum Outcome;
using enum FormMatch;

// Builds a non-system row keyed by opcode alone, with kNoSubCode and a kAlways match. Wrap it in
// Form to add a test.
constexpr CommandSpec Row(uint8_t opcode, std::string_view name, std::span<const FieldSpec> fields,
                          std::string_view syntax, Outcome outcome, CommandHandler handler, std::string_view summary) {
  return CommandSpec{opcode, kNoSubCode, kAlways, 0, 0, name, syntax, fields, outcome, handler, summary};
}
// Copies the row and adds a test on the record's bytes. FormMatches applies the test, and only
// FindCommandFor uses it to choose between rows of the same opcode.
constexpr CommandSpec Form(CommandSpec row, FormMatch match, uint8_t offset, uint8_t value) {
  row.match = match;
  row.match_offset = offset;
  row.match_value = value;
  return row;
}
// Builds a system-opcode row keyed by its sub-code, which FindCommandFor compares with record byte
// 2.
constexpr CommandSpec Sys(int sub, std::string_view name, std::span<const FieldSpec> fields, std::string_view syntax,
                          Outcome outcome, CommandHandler handler, std::string_view summary) {
  return CommandSpec{kOpcodeSystem, sub, kAlways, 0, 0, name, syntax, fields, outcome, handler, summary};
}

// Lookup walks the table in order and returns the first row whose opcode, sub-code and form test
// fit. Within each opcode the tested Forms therefore come before the kAlways row. For example, a
// '$' record of length 3 is buttons.clear, one with '[' at byte 2 is buttons.layout, one with '-'
// at byte 6 is button.remove, and anything else is button. Moving a kAlways row up would hide the
// forms after it.
constexpr CommandSpec kTable[] = {
    Row(0x00, "nop", kNoFields, "", kContinue, CommandHandler::kNothing, "does nothing"),
    Row(0x01, "hook1", kHook1, "{value}", kContinue, CommandHandler::kHook1,
        "passes a number to the opcode-1 hook (none installed)"),
    Row(0x07, "readmark", kReadMark, "{message}", kContinue, CommandHandler::kReadMark,
        "starts a message: sets and tests its read mark, selects the current window"),
    Row(0x09, "text", kText, "{text}", kStop, CommandHandler::kText,
        "text of the current message, revealed in the current window"),
    Row(0x0A, "lineend", kNoFields, "", kVaries, CommandHandler::kLineEnd,
        "ends the line: page wait unless the window is frameless"),
    Form(Row('!', "call", kCall, "{target}", kContinue, CommandHandler::kCall,
             "calls a target; @end or @return comes back"),
         kByteAt, 2, '!'),
    Row('!', "jump", kJump, "{target}", kContinue, CommandHandler::kJump, "jumps to a target"),
    Form(Row('#', "voice", kVoiceFile, "file {class} {file} {size?} {tag?} {unused8?} {unused11?}", kAgain,
             CommandHandler::kVoice, "plays a voice from a loose file"),
         kByteAt, 12, 0xFF),
    Row('#', "voice", kVoicePack, "pack {class} {offset} {size} {tag?} {source?} {unused8?} {unused11?}", kAgain,
        CommandHandler::kVoice, "plays a voice clip from the voice pack"),
    Form(Row('$', "buttons.clear", kButtonsClear, "{unused?}", kContinue, CommandHandler::kButtonsClear,
             "removes all script buttons"),
         kLength, 0, 3),
    Form(Row('$', "buttons.layout", kButtonsLayout, "{x} {y} {dx} {dy}", kContinue, CommandHandler::kButtonsLayout,
             "sets the text-button layout cursor and step"),
         kByteAt, 2, '['),
    Form(Row('$', "button.remove", kButtonRemove, "{name} {x?} {y?}", kContinue, CommandHandler::kButtonRemove,
             "removes the named script button"),
         kByteAt, 6, '-'),
    Row('$', "button", kButton, "{x} {y} {name} {target} {look}", kContinue, CommandHandler::kButtonDefine,
        "defines a script button; look: 'M'+set, 'A'+bal, 'O'+bal, or a text box name"),
    Row('%', "speaker", kSpeaker, "{name} {face?}", kContinue, CommandHandler::kSpeaker,
        "sets speaker name and face; empty name clears"),
    Row('&', "scene", kString, "{name}", kContinue, CommandHandler::kSceneName,
        "sets the scene name shown in save slots"),
    Row('*', "wineffect", kEffect, "{effect}", kStop, CommandHandler::kWindowEffect,
        "hides the message windows with a window effect"),
    Sys(0, "stop", kNoFields, "", kAgain, CommandHandler::kStop, "stops the scenario"),
    Form(Sys(1, "if", kCondFlag, "{sense} {flag}", kContinue, CommandHandler::kIf,
             "runs the block when the flag test holds"),
         kByteAt, 3, 'F'),
    Form(Sys(1, "if", kCondRegister, "{left} {op} {right}", kContinue, CommandHandler::kIf,
             "runs the block when the comparison holds"),
         kByteAt, 3, 'R'),
    Form(Sys(1, "if", kCondSeen, "seen {file}", kContinue, CommandHandler::kIf,
             "runs the block when the file has been seen"),
         kByteAt, 3, '@'),
    Form(Sys(2, "ifnot", kCondFlag, "{sense} {flag}", kContinue, CommandHandler::kIfNot,
             "runs the block unless the flag test holds"),
         kByteAt, 3, 'F'),
    Form(Sys(2, "ifnot", kCondRegister, "{left} {op} {right}", kContinue, CommandHandler::kIfNot,
             "runs the block unless the comparison holds"),
         kByteAt, 3, 'R'),
    Form(Sys(2, "ifnot", kCondSeen, "seen {file}", kContinue, CommandHandler::kIfNot,
             "runs the block unless the file has been seen"),
         kByteAt, 3, '@'),
    Sys(3, "else", kNoFields, "", kContinue, CommandHandler::kElse, "skips to the next endif"),
    Sys(4, "endif", kNoFields, "", kAgain, CommandHandler::kEndIf, "ends a conditional block"),
    Sys(5, "select", kNoFields, "", kAgain, CommandHandler::kSelect, "waits for a choice or script button"),
    Sys(6, "return", kNoFields, "", kAgain, CommandHandler::kReturn, "returns from a call, or ends the scenario"),
    Sys(9, "notify.hidden", kNoFields, "", kAgain, CommandHandler::kWindowNotice,
        "tells the shell the window was hidden"),
    Sys(10, "notify.shown", kNoFields, "", kAgain, CommandHandler::kWindowNotice,
        "tells the shell the window was shown"),
    Sys(11, "hook11", kNoFields, "", kAgain, CommandHandler::kSystemHook,
        "calls the hook of sub-command 11 (none installed)"),
    Sys(12, "hook12", kNoFields, "", kAgain, CommandHandler::kSystemHook,
        "calls the hook of sub-command 12 (none installed)"),
    Sys(13, "keepwindow", kNoFields, "", kContinue, CommandHandler::kKeepWindow,
        "screen effects keep the message window"),
    Sys(14, "keepwindow.off", kNoFields, "", kAgain, CommandHandler::kKeepWindowOff, "ends keepwindow"),
    Sys(16, "timer.start", kNoFields, "", kAgain, CommandHandler::kTimerStart, "sets the timer base to now"),
    Sys(17, "timer.wait", kMilliseconds, "{ms}", kAgain, CommandHandler::kTimerWait, "waits until timer base + ms"),
    Sys(18, "set.load", kSysString, "{name}", kAgain, CommandHandler::kPictureSetLoad,
        "loads a picture set (.mbf) into the cache"),
    Sys(19, "set.free", kSysString, "{name}", kAgain, CommandHandler::kPictureSetFree, "releases a loaded picture set"),
    Sys(20, "menu.open", kSysString, "{name}", kAgain, CommandHandler::kMenuOpen,
        "opens script menu 1 from Data\\name"),
    Sys(21, "menu.close", kNoFields, "", kAgain, CommandHandler::kMenuClose, "closes script menu 1"),
    Sys(22, "menu2.open", kSysString, "{name}", kAgain, CommandHandler::kMenu2Open, "opens script menu 2"),
    Sys(23, "menu2.close", kNoFields, "", kAgain, CommandHandler::kMenu2Close, "closes script menu 2"),
    Sys(24, "closesub", kNoFields, "", kContinue, CommandHandler::kCloseSubWindow,
        "closes the window \"サブ\" after the next transition"),
    Sys(25, "redisplay", kNoFields, "", kAgain, CommandHandler::kRedisplay, "redisplays the screen with a fade"),
    Sys(26, "menu.seenpictures", kSysOnOff, "{on}", kContinue, CommandHandler::kMenuSeenPictures,
        "menu 1 disables pictures not seen"),
    Sys(27, "menu.enable", kSysString, "{name}", kContinue, CommandHandler::kMenuEnable, "enables a menu 1 item"),
    Sys(28, "menu.disable", kSysString, "{name}", kVaries, CommandHandler::kMenuDisable,
        "disables menu 1 items: name, \"ALL\" or \"*prefix\""),
    Sys(29, "menu.value", kSysValue, "{value}", kContinue, CommandHandler::kMenuValue,
        "sets the selected-menu-item value"),
    Sys(30, "menu.seenfiles", kSysOnOff, "{on}", kContinue, CommandHandler::kMenuSeenFiles,
        "menu 1 disables scenario items not seen"),
    Sys(31, "ifseen", kSysFile, "{file}", kContinue, CommandHandler::kIfSeen,
        "runs the block when the scenario file has been seen"),
    Sys(32, "ifnotseen", kSysFile, "{file}", kContinue, CommandHandler::kIfNotSeen,
        "runs the block unless the scenario file has been seen"),
    Sys(33, "menu.hide", kSysString, "{name}", kContinue, CommandHandler::kMenuHide, "hides a menu 1 item"),
    Sys(34, "extwait", kSysString, "{name}", kAgain, CommandHandler::kExternalWait, "waits on the external-wait hook"),
    Sys(35, "frameanim", kFrameAnim, "{file} {loop?}", kAgain, CommandHandler::kFrameAnimation,
        "plays a frame animation"),
    Sys(36, "menu.return", kNoFields, "", kAgain, CommandHandler::kMenuReturn,
        "returns from a call while the scenario-items filter is on"),
    Sys(37, "nop37", kNoFields, "", kAgain, CommandHandler::kNothing, "no effect"),
    Sys(39, "transition.steps", kSysValue, "{value}", kAgain, CommandHandler::kTransitionSteps,
        "sets the transition step count (1..64, else 8)"),
    Sys(40, "cornerwait", kNoFields, "", kAgain, CommandHandler::kCornerWait,
        "click wait with the page cursor in the corner"),
    Sys(41, "menu.select", kSysString, "{name}", kContinue, CommandHandler::kMenuSelect, "selects a menu 1 item"),
    Sys(42, "scroll", kScroll, "{xlimit} {ylimit} {dx} {dy}", kAgain, CommandHandler::kScroll,
        "scrolls the background to the limits"),
    Sys(43, "animwait", kNoFields, "", kAgain, CommandHandler::kAnimationWait, "waits for the one-shot animation"),
    Sys(44, "clearwindow", kNoFields, "", kAgain, CommandHandler::kClearWindow,
        "hides the message window, showing the background"),
    Sys(kAnySubCode, "sys", kSysOther, "{code} {data?}", kAgain, CommandHandler::kNothing,
        "any other sub-command: no effect"),
    Row(':', "label", kLabel, "{name}", kContinue, CommandHandler::kNothing, "a label (written *name)"),
    Form(Row('>', "external", kNoFields, "", kContinue, CommandHandler::kNothing, "an empty external command: nothing"),
         kLength, 0, 2),
    Row('>', "external", kExternal, "{text}", kVaries, CommandHandler::kExternal, "hands a command to the shell"),
    Form(Row('?', "choices.clear", kButtonsClear, "{unused?}", kContinue, CommandHandler::kButtonsClear,
             "removes all choices and buttons"),
         kLength, 0, 3),
    Row('?', "choice", kChoice, "{text} {target}", kContinue, CommandHandler::kChoice, "adds a choice"),
    Row('@', "end", kNoFields, "", kStop, CommandHandler::kEndOfFile,
        "ends the file: returns from a call or ends the scenario"),
    Row('B', "regionbutton", kRegionButton, "{register} {resource} {label} {target}", kContinue,
        CommandHandler::kRegionButton, "region button: the hovered region index goes to the register"),
    Row('C', "wait", kFrames, "{frames}", kStop, CommandHandler::kWait, "waits a number of frames (0: for a click)"),
    Row('F', "flag", kFlag, "{op} {flag}", kContinue, CommandHandler::kFlag, "sets or clears a flag"),
    Row('G', "picture", kPicture, "{slot} {name} {x?} {y?}", kContinue, CommandHandler::kPicture,
        "loads a picture into a slot (0 background, 1..7, 10 top); empty name clears"),
    Form(Row('L', "window.close", kWindowClose, "{name}", kContinue, CommandHandler::kWindowClose,
             "closes a message window"),
         kByteAt, 2, '-'),
    Row('L', "window", kString, "{name}", kContinue, CommandHandler::kWindowSelect,
        "selects a message window (empty: window 0)"),
    Row('M', "music", kMusic, "{mode} {track}", kStop, CommandHandler::kMusic,
        "plays, fades in or fades out music; track 0 stops"),
    Form(Row('P', "overlay.none", kOverlayNone, "{kind}", kContinue, CommandHandler::kNothing,
             "an empty overlay record: nothing"),
         kLength, 0, 3),
    Form(Row('P', "overlay.remove", kOverlayRemove, "{kind} {name} {mode?}", kContinue, CommandHandler::kOverlayRemove,
             "removes an overlay"),
         kByteAt, 4, '-'),
    Row('P', "overlay", kOverlay, "{kind} {name} {mode?}", kVaries, CommandHandler::kOverlay,
        "draws an overlay \"file.name\""),
    Row('R', "reg", kRegister, "{register} {op} {operand}", kContinue, CommandHandler::kRegister, "changes a register"),
    Row('W', "sound", kSound, "{name} {volume} {flag?} {unused?}", kStop, CommandHandler::kSoundEffect,
        "plays a sound effect; volume 0 stops all, negative fades"),
    Row('~', "show", kEffect, "{effect}", kStop, CommandHandler::kShow, "shows the picture slots with a screen effect"),
    Row(0xFF, "end.ff", kNoFields, "", kStop, CommandHandler::kEndOfFile, "ends the file, as end"),
};

// DecodeRecordView writes each field into the fixed-size RecordView array by index, so every row
// must fit kMaxRecordFields. This check makes it hold at compile time.
static_assert(std::ranges::all_of(kTable, [](const CommandSpec& row) { return row.fields.size() <= kMaxRecordFields; }),
              "a row has more fields than a RecordView holds");

// ---- Decoding ----------------------------------------------------------------------------------

bool FormMatches(const CommandSpec& row, std::span<const uint8_t> record) {
  // kLength compares the whole record size, including the length and opcode bytes. kByteAt checks
  // the offset against the size first, so a short record fails the test instead of reading past
  // its end.
  switch (row.match) {
    case kAlways:
      return true;
    case kLength:
      return record.size() == row.match_value;
    case kByteAt:
      return row.match_offset < record.size() && record[row.match_offset] == row.match_value;
  }
  // Reached only for a match value outside the enum.
  return false;
}

// The view points into the record bytes without copying, so it stays valid only while those bytes
// live.
std::string_view AsText(std::span<const uint8_t> b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// Reads one field; false with `error` set on failure.
bool ReadField(ByteReader& in, const FieldSpec& field, FieldView& out, RecordError& error) {
  // Numbers are read little-endian, and kChar reads exactly like kU8. The string and byte cases
  // return early or break, and the numeric cases fall through to the end and constant checks
  // below.
  switch (field.type) {
    case FieldType::kU8:
    case FieldType::kChar:
      out.number = in.ReadU8();
      break;
    case FieldType::kI8:
      out.number = in.ReadI8();
      break;
    case FieldType::kI16:
      out.number = in.ReadI16LE();
      break;
    case FieldType::kU16:
      out.number = in.ReadU16LE();
      break;
    case FieldType::kI32:
      out.number = in.ReadI32LE();
      break;
    case FieldType::kU32:
      out.number = in.ReadU32LE();
      break;
    // Reads up to the next zero byte. If the record ends first, the reader's ok flag drops and the
    // error names the missing terminator rather than a short field. The text view excludes the
    // zero.
    case FieldType::kString: {
      std::string_view s = in.ReadCString();
      if (!in.ok()) {
        error = RecordError::kUnterminatedString;
        return false;
      }
      out.text = s;
      return true;
    }
    // A short read breaks out of the switch so the shared check below reports kFieldPastEnd.
    case FieldType::kBytes: {
      auto b = in.ReadBytes(field.size);
      if (!in.ok()) break;
      out.text = AsText(b);
      return true;
    }
    // Takes whatever remains, possibly nothing, so this case has no failure path.
    case FieldType::kRest: {
      auto b = in.ReadBytes(in.remaining());
      out.text = AsText(b);
      return true;
    }
  }
  // The numeric reads do not report failure themselves. The reader's ok flag shows whether any of
  // them ran past the record.
  if (!in.ok()) {
    error = RecordError::kFieldPastEnd;
    return false;
  }
  // Only Const fields have a constant, and all of them are one-byte kChar fields, so the
  // comparison is against the byte just read.
  if (field.constant && out.number != *field.constant) {
    error = RecordError::kConstantMismatch;
    return false;
  }
  return true;
}

}  // namespace

// Exposes the rows in lookup order, the same order FindCommandFor uses.
std::span<const CommandSpec> CommandTable() { return kTable; }

// Gives one fixed message per error. A value outside the enum falls through to the generic text.
std::string_view RecordErrorText(RecordError error) {
  switch (error) {
    case RecordError::kNone:
      return "no error";
    case RecordError::kNoData:
      return "no record data";
    case RecordError::kEndOfData:
      return "length byte 0 (end of data)";
    case RecordError::kLengthTooShort:
      return "length byte 1 leaves no opcode";
    case RecordError::kLengthPastEnd:
      return "the length byte runs past the end of the data";
    case RecordError::kUnknownOpcode:
      return "unknown opcode";
    case RecordError::kNoMatchingForm:
      return "no form of this command fits the record";
    case RecordError::kFieldPastEnd:
      return "a field runs past the end of the record";
    case RecordError::kUnterminatedString:
      return "a string has no zero byte inside the record";
    case RecordError::kConstantMismatch:
      return "a fixed byte has the wrong value";
    case RecordError::kValueOutOfRange:
      return "a value does not fit its field";
    case RecordError::kStringHasZero:
      return "a string contains a zero byte";
    case RecordError::kWrongFieldCount:
      return "the field list does not match the command";
    case RecordError::kTooLong:
      return "the record is longer than 255 bytes";
    case RecordError::kFormMismatch:
      return "these values would read back as a different command";
  }
  return "unknown error";
}

// A record's byte 0 is its length, byte 1 its opcode and, for the system opcode, byte 2 its
// sub-code. A row matches on opcode and sub-code, then on its form test, and the first such row
// wins. The catch-all system row is never returned from this loop.
const CommandSpec* FindCommandFor(std::span<const uint8_t> record) {
  if (record.size() < 2) return nullptr;
  const uint8_t opcode = record[1];
  const bool system = opcode == kOpcodeSystem;
  if (system && record.size() < 3) return nullptr;
  const int sub = system ? record[2] : kNoSubCode;
  const CommandSpec* fallback = nullptr;
  for (const CommandSpec& row : kTable) {
    if (row.opcode != opcode) continue;
    // Only the first catch-all row is kept, and the loop keeps looking for a row with the exact
    // sub-code.
    if (system && row.sub == kAnySubCode) {
      if (!fallback) fallback = &row;
      continue;
    }
    if (row.sub != sub) continue;
    if (FormMatches(row, record)) return &row;
  }
  // The catch-all '.' row serves only sub-codes that have no row of their own.
  if (system && fallback) {
    // A sub-code with rows of its own never falls back, even when all of its forms failed. For
    // example, sub-code 1 with byte 3 equal to 'X' finds no row, and the decoder reports
    // kNoMatchingForm. Sub-code 50 has no row, so it gets the catch-all.
    for (const CommandSpec& row : kTable)
      if (row.opcode == opcode && row.sub == sub) return nullptr;
    return fallback;
  }
  return nullptr;
}

// The length byte counts itself. A record of bytes {3, '$', 0} has length 3, and any bytes after
// the record are left for the next call. Fields in the returned view point into `bytes`, so the
// caller must keep the bytes alive while the view is used.
RecordViewResult DecodeRecordView(std::span<const uint8_t> bytes) {
  RecordViewResult result;
  if (bytes.empty()) {
    result.error = RecordError::kNoData;
    return result;
  }
  const size_t length = bytes[0];
  result.length = length;
  // A zero length marks the end of the data rather than a malformed record.
  if (length == 0) {
    result.error = RecordError::kEndOfData;
    return result;
  }
  // A length of 1 covers only the length byte itself, leaving no opcode to look up.
  if (length < 2) {
    result.error = RecordError::kLengthTooShort;
    return result;
  }
  if (length > bytes.size()) {
    result.error = RecordError::kLengthPastEnd;
    return result;
  }
  const auto record = bytes.first(length);
  const CommandSpec* row = FindCommandFor(record);
  if (!row) {
    bool known = false;
    // Separates an opcode the table lacks from a known opcode whose forms all rejected this
    // record.
    for (const CommandSpec& s : kTable) known = known || s.opcode == record[1];
    result.error = known ? RecordError::kNoMatchingForm : RecordError::kUnknownOpcode;
    return result;
  }
  ByteReader in(record);
  // Skips the header bytes before the first field: length and opcode, plus the sub-code byte for
  // system rows.
  in.Skip(FirstFieldOffset(*row));
  result.record.command = row;
  for (size_t i = 0; i < row->fields.size(); ++i) {
    // On failure, the index of the failing field is kept so DecodeRecord can name it. Fields
    // before it stay filled, and fields after it are left as they were.
    if (!ReadField(in, row->fields[i], result.record.fields[i], result.error)) {
      result.failed_field = i;
      return result;
    }
  }
  // Bytes after the last field are kept as trailing bytes, so EncodeRecord can write a record back
  // byte for byte.
  result.trailing = in.ReadBytes(in.remaining());
  return result;
}

// Turns the view into an owning record whose text and trailing bytes are copies. It no longer
// depends on `bytes` staying alive.
DecodeResult DecodeRecord(std::span<const uint8_t> bytes) {
  const RecordViewResult view = DecodeRecordView(bytes);
  DecodeResult result;
  result.error = view.error;
  result.length = view.length;
  if (!view.ok()) {
    // A field name is reported only when a row was found. Errors before row lookup leave the field
    // empty, and only field errors set failed_field.
    if (view.record.command) result.field = view.record.command->fields[view.failed_field].name;
    return result;
  }
  DecodedRecord& out = result.record;
  out.command = view.record.command;
  out.fields.resize(out.command->fields.size());
  for (size_t i = 0; i < out.fields.size(); ++i) {
    out.fields[i].number = view.record.fields[i].number;
    out.fields[i].text.assign(view.record.fields[i].text);
  }
  out.trailing.assign(view.trailing.begin(), view.trailing.end());
  return result;
}

// ---- Encoding ----------------------------------------------------------------------------------

EncodeResult EncodeRecord(const DecodedRecord& record) {
  EncodeResult result;
  const CommandSpec* row = record.command;
  // A record with no row, or with a different number of values than the row has fields, is
  // rejected before any byte is written.
  if (!row || record.fields.size() != row->fields.size()) {
    result.error = RecordError::kWrongFieldCount;
    return result;
  }
  ByteWriter out;
  // The length byte can only be known after all fields, the trailing bytes and the size check, so
  // a zero is written first and patched at the end.
  out.WriteU8(0);  // length, patched below
  out.WriteU8(row->opcode);
  // Only rows with a sub-code of zero or more get a sub-code byte, so non-system rows go straight
  // from the opcode to their fields.
  if (row->sub >= 0) out.WriteU8(static_cast<uint8_t>(row->sub));
  for (size_t i = 0; i < row->fields.size(); ++i) {
    const FieldSpec& f = row->fields[i];
    const FieldValue& v = record.fields[i];
    // Constant fields always write their constant, whatever the caller put in the value, so they
    // cannot make the record read back as another form.
    const int64_t n = f.constant ? *f.constant : v.number;
    auto fail = [&](RecordError e) {
      result.error = e;
      result.field = f.name;
      return result;
    };
    auto in_range = [&](int64_t lo, int64_t hi) { return n >= lo && n <= hi; };
    switch (f.type) {
      case FieldType::kU8:
      case FieldType::kChar:
        // Each numeric type checks its range before casting. For example, 256 fails for kU8, while
        // -1 passes for kI8 and is written as the byte 0xFF.
        if (!in_range(0, 255)) return fail(RecordError::kValueOutOfRange);
        out.WriteU8(static_cast<uint8_t>(n));
        break;
      case FieldType::kI8:
        if (!in_range(-128, 127)) return fail(RecordError::kValueOutOfRange);
        out.WriteU8(static_cast<uint8_t>(n));
        break;
      case FieldType::kI16:
        if (!in_range(-32768, 32767)) return fail(RecordError::kValueOutOfRange);
        out.WriteI16LE(static_cast<int16_t>(n));
        break;
      case FieldType::kU16:
        if (!in_range(0, 65535)) return fail(RecordError::kValueOutOfRange);
        out.WriteU16LE(static_cast<uint16_t>(n));
        break;
      case FieldType::kI32:
        if (!in_range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
          return fail(RecordError::kValueOutOfRange);
        out.WriteI32LE(static_cast<int32_t>(n));
        break;
      case FieldType::kU32:
        if (!in_range(0, std::numeric_limits<uint32_t>::max())) return fail(RecordError::kValueOutOfRange);
        out.WriteU32LE(static_cast<uint32_t>(n));
        break;
      case FieldType::kString:
        // An embedded zero would end the string early on reading and shift every later field, so
        // such text is refused.
        if (v.text.find('\0') != std::string::npos) return fail(RecordError::kStringHasZero);
        out.WriteCString(v.text);
        break;
      case FieldType::kBytes:
        // The byte count must equal the layout's size exactly, because the decoder reads exactly
        // that many bytes.
        if (v.text.size() != f.size) return fail(RecordError::kValueOutOfRange);
        out.WriteBytes(v.text);
        break;
      case FieldType::kRest:
        out.WriteBytes(v.text);
        break;
    }
  }
  // Trailing bytes from decoding are written back unchanged after the fields.
  out.WriteBytes(std::span<const uint8_t>(record.trailing));
  // The length is a single byte, so the whole record, header included, must fit in kMaxRecord
  // before that byte is patched.
  if (out.size() > kMaxRecord) {
    result.error = RecordError::kTooLong;
    return result;
  }
  out.bytes()[0] = static_cast<uint8_t>(out.size());
  // The player chooses the form from the bytes; values that make it choose another form (a button
  // x whose low byte is '[', a jump target starting with '!', ...) would change the meaning.
  if (FindCommandFor(out.bytes()) != row) {
    result.error = RecordError::kFormMismatch;
    return result;
  }
  // The encoded bytes are returned only when every field fits and the bytes decode back to this
  // same row.
  result.bytes = std::move(out.bytes());
  return result;
}

// ---- Helpers -----------------------------------------------------------------------------------

const FieldValue* DecodedRecord::Find(std::string_view name) const {
  // Matches the text names in order and returns the first hit. The loop is bounded by both the
  // row's field count and the number of values, so a record holding fewer values returns null
  // instead of indexing past them.
  if (!command) return nullptr;
  for (size_t i = 0; i < command->fields.size() && i < fields.size(); ++i)
    if (command->fields[i].name == name) return &fields[i];
  return nullptr;
}

// The non-const overload forwards to the const one and removes const from the result. The record
// itself is non-const here.
FieldValue* DecodedRecord::Find(std::string_view name) {
  return const_cast<FieldValue*>(static_cast<const DecodedRecord*>(this)->Find(name));
}

// In builds where assert is active, asking for a field the row lacks stops the program. Otherwise
// the first such name is remembered in missing_field_, and later misses do not overwrite it. A
// shared default value is returned, so Number gives 0 and Text gives an empty view.
const FieldValue& DecodedRecord::Require(std::string_view name) const {
  if (const FieldValue* v = Find(name)) return *v;
  assert(!"a decoded record was asked for a field its row does not have");
  if (missing_field_.empty()) missing_field_.assign(name);
  static const FieldValue kAbsent;
  return kAbsent;
}

int64_t DecodedRecord::Number(std::string_view name) const { return Require(name).number; }

std::string_view DecodedRecord::Text(std::string_view name) const { return Require(name).text; }

// Matches by enum id rather than text. A miss sets missed_field_ and returns a shared default
// view, so callers can check the flag after several reads.
const FieldView& RecordView::Require(FieldName name) const {
  if (command)
    for (size_t i = 0; i < command->fields.size(); ++i)
      if (command->fields[i].id == name) return fields[i];
  assert(!"a record view was asked for a field its row does not have");
  missed_field_ = true;
  static const FieldView kAbsent;
  return kAbsent;
}

// Returns every row sharing the name, in table order. For example, "voice" yields two rows, "if"
// three and "external" two.
std::vector<const CommandSpec*> FindCommandsByName(std::string_view name) {
  std::vector<const CommandSpec*> out;
  for (const CommandSpec& row : kTable)
    if (row.name == name) out.push_back(&row);
  return out;
}

// Returns the first row with this opcode and sub-code, ignoring form tests. For an opcode with
// several forms that is the first form in table order: '!' with kNoSubCode gives call, not jump.
const CommandSpec* FindCommand(uint8_t opcode, int sub) {
  for (const CommandSpec& row : kTable)
    if (row.opcode == opcode && row.sub == sub) return &row;
  return nullptr;
}

// Builds a record ready to edit and encode. Constant fields start at their constant, other numbers
// start at default_number (zero unless a builder set it), strings start empty, and byte fields are
// zero-filled to their exact size so EncodeRecord's size check passes.
DecodedRecord MakeRecord(const CommandSpec& row) {
  DecodedRecord r;
  r.command = &row;
  r.fields.resize(row.fields.size());
  for (size_t i = 0; i < row.fields.size(); ++i) {
    const FieldSpec& f = row.fields[i];
    r.fields[i].number = f.constant ? *f.constant : f.default_number;
    if (f.type == FieldType::kBytes) r.fields[i].text.assign(f.size, '\0');
  }
  return r;
}

}  // namespace tessel
