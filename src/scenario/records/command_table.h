// The scenario command table: every record opcode and '.' sub-command with its name, argument layout,
// outcome and handler, plus the generic record decoder and encoder driven by it. The interpreter
// dispatches through the row's handler; the compiler and the decompiler read the same rows.
//
// Sections: field layouts, handlers, table rows, decoded records, decoding, encoding, lookup helpers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// ---- Field layouts -------------------------------------------------------------------------------

enum class FieldType : uint8_t {
  kU8,
  kI8,
  kChar,  // one byte shown as a character ('+', 'L', ...)
  kI16,   // signed 16-bit little-endian
  kU16,   // unsigned 16-bit little-endian; also two characters read as one value
  kI32,
  kU32,
  kString,  // zero-terminated CP932 string; the zero byte must lie inside the record
  kBytes,   // fixed count of bytes (FieldSpec::size)
  kRest,    // every byte up to the end of the record
};

// What a field means to the source language (how names and targets are written and checked).
enum class FieldRole : uint8_t {
  kPlain,
  kFlag,             // i16 flag slot
  kRegister,         // i16 register slot
  kOperandKind,      // char: 'R' when the next kRegisterOrValue field is a register slot
  kRegisterOrValue,  // i16: a register slot or a number, chosen by the kOperandKind field before it
  kTarget,           // jump target: "@file:label", "@file" or "label"
  kLabel,            // label name
  kMessage,          // u32 read-mark message number
  kScenarioFile,     // scenario file name (seen tests)
  kSubCode,          // the '.' sub-code itself (only in the catch-all row of '.')
};

// A value of a field that has a word of its own in the source language.
struct FieldSymbol {
  int64_t value;
  std::string_view word;
};

// Every field name of the table. Code names fields by these, so that a misspelt field fails the
// build; FieldNameText gives the word the source language and the tools use.
enum class FieldName : uint8_t {
  kValue,
  kMessage,
  kText,
  kCall,
  kTarget,
  kTag,
  kUnused8,
  kClass,
  kSource,
  kUnused11,
  kSize,
  kFile,
  kOffset,
  kUnused,
  kLayout,
  kX,
  kY,
  kDx,
  kDy,
  kRemove,
  kName,
  kLook,
  kFace,
  kEffect,
  kKind,
  kSense,
  kFlag,
  kRkind,
  kOp,
  kLeft,
  kRight,
  kMs,
  kOn,
  kLoop,
  kXlimit,
  kYlimit,
  kCode,
  kData,
  kRegister,
  kResource,
  kLabel,
  kFrames,
  kSlot,
  kClose,
  kMode,
  kTrack,
  kOperand,
  kVolume,
};

inline constexpr std::string_view kFieldNameTexts[] = {
    "value", "message", "text",   "call",   "target", "tag",    "unused8", "class",  "source",   "unused11",
    "size",  "file",    "offset", "unused", "layout", "x",      "y",       "dx",     "dy",       "remove",
    "name",  "look",    "face",   "effect", "kind",   "sense",  "flag",    "rkind",  "op",       "left",
    "right", "ms",      "on",     "loop",   "xlimit", "ylimit", "code",    "data",   "register", "resource",
    "label", "frames",  "slot",   "close",  "mode",   "track",  "operand", "volume",
};
static_assert(std::size(kFieldNameTexts) == static_cast<size_t>(FieldName::kVolume) + 1);

constexpr std::string_view FieldNameText(FieldName name) { return kFieldNameTexts[static_cast<size_t>(name)]; }

struct FieldSpec {
  FieldName id;
  std::string_view name;  // FieldNameText(id)
  FieldType type;
  FieldRole role = FieldRole::kPlain;
  uint8_t size = 0;                      // kBytes: number of bytes
  std::optional<int64_t> constant;       // fixed byte value: written by the encoder, checked by the decoder
  int64_t default_number = 0;            // value of an optional number field left out in the source
  std::span<const FieldSymbol> symbols;  // words for particular values
};

// ---- Handlers ----------------------------------------------------------------------------------

// What the player does with a record of a row; the player keeps one handler per value, indexed by
// it. Rows that behave alike share a handler (the two clear-all rows, the two window notices).
enum class CommandHandler : uint8_t {
  kNothing,  // passes the record over; the pass goes on as the row's outcome says (continue or again)
  kHook1,
  kReadMark,
  kText,
  kLineEnd,
  kCall,
  kJump,
  kVoice,
  kButtonsClear,
  kButtonsLayout,
  kButtonRemove,
  kButtonDefine,
  kSpeaker,
  kSceneName,
  kWindowEffect,
  kStop,
  kIf,
  kIfNot,
  kElse,
  kEndIf,
  kSelect,
  kReturn,
  kWindowNotice,
  kSystemHook,
  kKeepWindow,
  kKeepWindowOff,
  kTimerStart,
  kTimerWait,
  kPictureSetLoad,
  kPictureSetFree,
  kMenuOpen,
  kMenuClose,
  kMenu2Open,
  kMenu2Close,
  kCloseSubWindow,
  kRedisplay,
  kMenuSeenPictures,
  kMenuEnable,
  kMenuDisable,
  kMenuValue,
  kMenuSeenFiles,
  kIfSeen,
  kIfNotSeen,
  kMenuHide,
  kExternalWait,
  kFrameAnimation,
  kMenuReturn,
  kTransitionSteps,
  kCornerWait,
  kMenuSelect,
  kScroll,
  kAnimationWait,
  kClearWindow,
  kExternal,
  kChoice,
  kEndOfFile,
  kRegionButton,
  kWait,
  kFlag,
  kPicture,
  kWindowSelect,
  kWindowClose,
  kMusic,
  kOverlay,
  kOverlayRemove,
  kRegister,
  kSoundEffect,
  kShow,
};
inline constexpr size_t kCommandHandlerCount = static_cast<size_t>(CommandHandler::kShow) + 1;

// ---- Table rows --------------------------------------------------------------------------------

// How a record ends the reader's pass, where the record fixes it.
enum class Outcome : uint8_t { kContinue, kStop, kAgain, kVaries };

// How a row is chosen among the rows of one opcode (and sub-code): rows are tried in table order.
enum class FormMatch : uint8_t {
  kAlways,  // default form
  kLength,  // the record's length byte equals match_value
  kByteAt,  // the record byte at match_offset equals match_value (and exists)
};

inline constexpr int kNoSubCode = -1;   // a row of an ordinary opcode
inline constexpr int kAnySubCode = -2;  // the '.' row for every sub-code without a row of its own

inline constexpr uint8_t kOpcodeSystem = '.';

struct CommandSpec {
  uint8_t opcode;
  int sub;  // '.' sub-code (record byte 2), kNoSubCode, or kAnySubCode
  FormMatch match;
  uint8_t match_offset;
  uint8_t match_value;
  std::string_view name;              // keyword in the source language ("picture", "if", "menu.open")
  std::string_view syntax;            // source argument template: words, "{field}" and optional "{field?}"
  std::span<const FieldSpec> fields;  // layout from byte 2 (byte 3 for rows with a fixed sub-code)
  Outcome outcome;
  CommandHandler handler;
  std::string_view summary;  // one line for authors
};

// Every row, ordered by opcode, sub-code and then form priority.
std::span<const CommandSpec> CommandTable();

// Offset of a row's first field in the record: 3 for rows with a fixed '.' sub-code, else 2.
inline size_t FirstFieldOffset(const CommandSpec& row) { return row.sub >= 0 ? 3 : 2; }

// ---- Decoded records ---------------------------------------------------------------------------

struct FieldValue {
  int64_t number = 0;  // integer and character fields
  std::string text;    // string, bytes and rest fields (raw CP932 bytes)
};

struct DecodedRecord {
  const CommandSpec* command = nullptr;
  std::vector<FieldValue> fields;  // one per FieldSpec of the row, constants included
  std::vector<uint8_t> trailing;   // bytes behind the layout (kept so re-encoding is exact)

  // Field access by name; nullptr when the row has no such field (for fields a caller may look for).
  const FieldValue* Find(std::string_view name) const;
  FieldValue* Find(std::string_view name);
  // The value of a field the row has. Names come from code, never from data, so asking for a field
  // the row lacks is a programming error: it trips an assertion in debug builds and, in every
  // build, is remembered in MissingField() while the answer is 0 / empty.
  int64_t Number(std::string_view name) const;
  std::string_view Text(std::string_view name) const;
  // The first field name asked of Number or Text that the row does not have; empty when none was.
  std::string_view MissingField() const { return missing_field_; }

 private:
  const FieldValue& Require(std::string_view name) const;
  mutable std::string missing_field_;
};

// The interpreter's view of a record: numbers, and texts as views into the record's bytes (valid
// while those bytes are), with no allocation.
inline constexpr size_t kMaxRecordFields = 8;  // the most fields a row has

struct FieldView {
  int64_t number = 0;
  std::string_view text;
};

class RecordView {
 public:
  const CommandSpec* command = nullptr;
  std::array<FieldView, kMaxRecordFields> fields{};  // the first command->fields.size() are set

  // The value of a field the row has; a field the row lacks is a programming error, treated as
  // DecodedRecord::Number and Text treat it (an assertion in debug builds, MissedField in every
  // build, 0 / empty as the answer).
  int64_t Number(FieldName name) const { return Require(name).number; }
  std::string_view Text(FieldName name) const { return Require(name).text; }
  bool MissedField() const { return missed_field_; }

 private:
  const FieldView& Require(FieldName name) const;
  mutable bool missed_field_ = false;
};

// ---- Decoding ----------------------------------------------------------------------------------

enum class RecordError : uint8_t {
  kNone,
  kNoData,              // no byte at all
  kEndOfData,           // length byte 0: end of the whole scenario
  kLengthTooShort,      // length byte 1: no opcode
  kLengthPastEnd,       // the length byte runs past the bytes given
  kUnknownOpcode,       // no row for the opcode (the player passes such records over)
  kNoMatchingForm,      // the opcode is known but no form fits (e.g. an unknown condition kind)
  kFieldPastEnd,        // a fixed-size field does not fit in the record
  kUnterminatedString,  // no zero byte inside the record
  kConstantMismatch,
  kValueOutOfRange,  // encoder: a number does not fit its field
  kStringHasZero,    // encoder: a string contains a zero byte
  kWrongFieldCount,  // encoder: field list does not match the row
  kTooLong,          // encoder: more than 255 bytes
  kFormMismatch,     // encoder: the bytes would read back as another row
};

std::string_view RecordErrorText(RecordError error);

struct DecodeResult {
  RecordError error = RecordError::kNone;
  std::string field;     // name of the field where decoding failed, when there is one
  size_t length = 0;     // the record's length byte (valid whenever a length byte was read)
  DecodedRecord record;  // valid when error is kNone
  bool ok() const { return error == RecordError::kNone; }
};

// Decodes the record at the start of `bytes`; never reads outside `bytes` nor outside the record.
DecodeResult DecodeRecord(std::span<const uint8_t> bytes);

struct RecordViewResult {
  RecordError error = RecordError::kNone;
  size_t failed_field = 0;            // index in the row's fields of the field where decoding failed
  size_t length = 0;                  // as DecodeResult::length
  RecordView record;                  // record.command is the row whenever one was found
  std::span<const uint8_t> trailing;  // bytes behind the layout
  bool ok() const { return error == RecordError::kNone; }
};

// The same decoding as DecodeRecord without copying: the texts point into `bytes`.
RecordViewResult DecodeRecordView(std::span<const uint8_t> bytes);

// Chooses the row for a record (opcode, sub-code, form) without decoding its fields.
const CommandSpec* FindCommandFor(std::span<const uint8_t> record);

// ---- Encoding ----------------------------------------------------------------------------------

struct EncodeResult {
  RecordError error = RecordError::kNone;
  std::string field;
  std::vector<uint8_t> bytes;  // the whole record, length byte first
  bool ok() const { return error == RecordError::kNone; }
};

// Writes a record from its fields (constants are taken from the table); checks ranges, the
// 255-byte limit, and that the bytes read back as the same row.
EncodeResult EncodeRecord(const DecodedRecord& record);

// Longest record that the label search and skip walks can pass over (they read the length signed).
inline constexpr size_t kMaxWalkableRecord = 127;
inline constexpr size_t kMaxRecord = 255;

// ---- Lookup helpers ----------------------------------------------------------------------------

// Rows with this keyword, in table order (several forms may share one keyword).
std::vector<const CommandSpec*> FindCommandsByName(std::string_view name);
// The row of an opcode and sub-code taken first (for building records in code); nullptr if none.
const CommandSpec* FindCommand(uint8_t opcode, int sub = kNoSubCode);
// A record with every field at its default (constants filled in), ready to be changed and encoded.
DecodedRecord MakeRecord(const CommandSpec& row);

}  // namespace tessel
