// The scenario decompiler: splits a file into records, writes messages, labels and commands from the
// command table's templates, checks each written command by compiling it again, and falls back to
// "@raw" for anything that would not come back the same.
#include "toolkit/scenario_decompiler.h"

#include <map>
#include <optional>

#include "common/text.h"
#include "formats/archive.h"
#include "scenario/records/command_table.h"
#include "toolkit/command_template.h"
#include "toolkit/scenario_source.h"

namespace tessel::scc {
namespace {

// Writes the bytes as a hex"..." literal of uppercase digit pairs separated by single spaces, the
// form Tokenize reads back as a kHex token; for example bytes 1F A0 give hex"1F A0", and no bytes
// give hex"".
std::string Hex(std::string_view bytes) {
  static const char* k_hex = "0123456789ABCDEF";
  std::string out = "hex\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(' ');
    out.push_back(k_hex[static_cast<uint8_t>(bytes[i]) >> 4]);
    out.push_back(k_hex[static_cast<uint8_t>(bytes[i]) & 15]);
  }
  return out + "\"";
}

// Same output for raw bytes, viewed as chars without copying.
std::string Hex(std::span<const uint8_t> bytes) {
  return Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Turns decoded records into command lines and writes the table declarations; the slot maps keep
// the first name seen for a slot (try_emplace), and entries with a negative slot or an empty name
// give no name.
class Printer {
 public:
  explicit Printer(const DecompileTables& tables) : tables_(tables) {
    for (const TableEntry& e : tables.flags)
      if (e.slot >= 0 && !e.name.empty()) flag_names_.try_emplace(e.slot, e.name);
    for (const TableEntry& e : tables.registers)
      if (e.slot >= 0 && !e.name.empty()) register_names_.try_emplace(e.slot, e.name);
  }

  // "@name args" for a decoded record, or nothing when the template cannot show it exactly.
  std::optional<std::string> Command(const DecodedRecord& rec) const {
    // The caller passes only records that decoded, so the command row is present.
    const CommandSpec& row = *rec.command;
    // Bytes left after the fields have no place in a template, so such a record is refused here
    // and ends up as "@raw".
    if (!rec.trailing.empty()) return std::nullopt;
    // A label record is written as "*name" only when its name is plain CP932 and its UTF-8 holds
    // no space, tab, ';' or backslash; any other label falls through to the template form.
    if (row.opcode == ':') {
      std::string_view name = rec.Text("name");
      if (!name.empty() && IsPlainCp932(name)) {
        std::string utf8 = PlainCp932ToUtf8(name);
        if (utf8.find_first_of(" \t;\\") == std::string::npos) return "*" + utf8;
      }
    }
    // Which fields the template shows; others must hold their defaults.
    const std::vector<TemplatePart> parts = SplitTemplate(row);
    std::vector<bool> shown(row.fields.size(), false);
    for (const TemplatePart& p : parts) {
      // A template part that names a field missing from the row cannot be printed.
      if (p.field && p.field_index < 0) return std::nullopt;
      if (p.field) shown[p.field_index] = true;
    }
    // A field the template does not show must be constant, or an operand-kind field holding 'R' or
    // its default; any other hidden field makes the record unprintable.
    for (size_t k = 0; k < row.fields.size(); ++k) {
      const FieldSpec& f = row.fields[k];
      if (shown[k] || f.constant) continue;
      if (f.role == FieldRole::kOperandKind) {
        if (rec.fields[k].number != 'R' && rec.fields[k].number != f.default_number) return std::nullopt;
        continue;
      }
      return std::nullopt;
    }
    // words and omittable run in parallel, one entry per template part.
    std::vector<std::string> words;
    std::vector<bool> omittable;
    for (const TemplatePart& p : parts) {
      if (!p.field) {
        words.emplace_back(p.word);
        omittable.push_back(false);
        continue;
      }
      const size_t k = static_cast<size_t>(p.field_index);
      auto w = Value(rec, k);
      if (!w) return std::nullopt;
      words.push_back(*w);
      // Only optional parts whose field holds its default may be dropped.
      omittable.push_back(p.optional && IsDefault(row.fields[k], rec.fields[k]));
    }
    // Only the trailing run of omittable words is dropped, so an optional default in the middle
    // stays and the later arguments keep their positions.
    while (!words.empty() && omittable.back()) {
      words.pop_back();
      omittable.pop_back();
    }
    std::string line = "@" + std::string(row.name);
    for (const std::string& w : words) line += " " + w;
    return line;
  }

  // One line per table entry in table order, duplicates and slotless entries included.
  std::string Declarations() const {
    std::string out;
    for (const TableEntry& e : tables_.flags) out += "@defflag " + Name(e.name) + " " + Slot(e.slot) + "\n";
    for (const TableEntry& e : tables_.registers) out += "@defreg " + Name(e.name) + " " + Slot(e.slot) + "\n";
    return out;
  }

 private:
  // A negative slot is written as the word "none".
  static std::string Slot(int slot) { return slot < 0 ? "none" : std::to_string(slot); }

  // A bare word when the name is plain and reads as a name word, otherwise a quoted literal that
  // reads back to the same bytes.
  static std::string Name(std::string_view cp932) {
    if (IsPlainCp932(cp932)) {
      std::string utf8 = PlainCp932ToUtf8(cp932);
      if (IsNameWord(utf8)) return utf8;
    }
    return QuoteCp932(cp932);
  }

  // Strings and rest fields default to empty, byte fields to f.size zero bytes, and every other
  // type to default_number.
  static bool IsDefault(const FieldSpec& f, const FieldValue& v) {
    switch (f.type) {
      case FieldType::kString:
      case FieldType::kRest:
        return v.text.empty();
      case FieldType::kBytes:
        return v.text == std::string(f.size, '\0');
      default:
        return v.number == f.default_number;
    }
  }

  // A known slot prints its name, an unknown one "#slot"; the slot is narrowed to int for the
  // lookup.
  std::string SlotRef(bool flag, int64_t slot) const {
    const auto& names = flag ? flag_names_ : register_names_;
    auto it = names.find(static_cast<int>(slot));
    if (it != names.end()) return Name(it->second);
    return "#" + std::to_string(slot);
  }

  // Chooses the argument text by role first (flag, register, register-or-value), then by field
  // type, then by symbol, char literal and finally decimal.
  std::optional<std::string> Value(const DecodedRecord& rec, size_t k) const {
    const FieldSpec& f = rec.command->fields[k];
    const FieldValue& v = rec.fields[k];
    switch (f.role) {
      case FieldRole::kFlag:
        return SlotRef(true, v.number);
      case FieldRole::kRegister:
        return SlotRef(false, v.number);
      case FieldRole::kRegisterOrValue:
        // Whether this operand is a register depends on the sibling field "rkind", not on this
        // field.
        if (rec.Number("rkind") == 'R') return SlotRef(false, v.number);
        return std::to_string(v.number);
      default:
        break;
    }
    switch (f.type) {
      case FieldType::kString:
        return QuoteCp932(v.text);
      case FieldType::kRest:
        return Hex(v.text);
      // A byte field is quoted as its content up to the first NUL only when every byte after that
      // NUL is zero and the content is plain or empty; with size 4, "AB\0\0" gives "AB", while
      // "A\0B\0" gives the whole field as hex.
      case FieldType::kBytes: {
        size_t end = v.text.find('\0');
        std::string_view content = std::string_view(v.text).substr(0, end);
        bool zeros_after = end == std::string::npos || v.text.find_first_not_of('\0', end) == std::string::npos;
        if (zeros_after && (content.empty() || IsPlainCp932(content))) return QuoteCp932(content);
        return Hex(v.text);
      }
      default:
        break;
    }
    // A symbol word for the value wins over the numeric forms.
    for (const FieldSymbol& s : f.symbols)
      if (s.value == v.number) return std::string(s.word);
    // Only printable ASCII from 0x21 to 0x7E, without the quote and backslash, is written as 'c';
    // the tokenizer ends a char literal at the next quote, so those two stay numbers.
    if (f.type == FieldType::kChar && v.number > 0x20 && v.number < 0x7F && v.number != '\'' && v.number != '\\')
      return "'" + std::string(1, static_cast<char>(v.number)) + "'";
    return std::to_string(v.number);
  }

  const DecompileTables& tables_;
  std::map<int, std::string> flag_names_, register_names_;
};

// The raw bytes of one record, length byte included, with its decode result; Is() matches a
// cleanly decoded record of one opcode with no trailing bytes.
struct Record {
  std::span<const uint8_t> bytes;
  DecodeResult decoded;
  bool Is(uint8_t opcode) const {
    return decoded.ok() && decoded.record.command->opcode == opcode && decoded.record.trailing.empty();
  }
};

// A speaker that the "【name|face】" form can carry.
bool SpeakerFitsBrackets(std::string_view name, std::string_view face) {
  // The closing bracket converted to CP932 once; the conversion is taken to succeed.
  static const std::string close = *Utf8ToCp932("】");
  // Name and face must each be empty or plain, and hold neither a backslash nor the closing
  // bracket; only the name is barred from holding '|', which parts name from face.
  for (std::string_view s : {name, face}) {
    if (!s.empty() && !IsPlainCp932(s)) return false;
    if (s.find('\\') != std::string_view::npos || s.find(close) != std::string_view::npos) return false;
  }
  return name.find('|') == std::string_view::npos;
}

}  // namespace

std::string DecompileFile(std::span<const uint8_t> bytes, const DecompileTables& tables,
                          std::set<uint32_t>* message_ids) {
  // Without a caller's set, the ids are kept unique within this file alone.
  std::set<uint32_t> local_ids;
  if (!message_ids) message_ids = &local_ids;
  Printer printer(tables);
  std::vector<Record> records;
  size_t pos = 0;
  bool terminator = false;
  std::span<const uint8_t> trailer;
  // Each record starts with its length byte, which counts itself; a zero length is the terminator
  // and everything after it is the trailer. A length below 2 or past the end stops the walk, and
  // the rest becomes the trailer with no terminator. For 03 41 42 00 FF that is one 3-byte record,
  // the terminator and trailer FF.
  while (pos < bytes.size()) {
    const size_t length = bytes[pos];
    if (length == 0) {
      terminator = true;
      trailer = bytes.subspan(pos + 1);
      break;
    }
    if (length < 2 || length > bytes.size() - pos) {
      trailer = bytes.subspan(pos);
      break;
    }
    Record r;
    r.bytes = bytes.subspan(pos, length);
    r.decoded = DecodeRecord(r.bytes);
    records.push_back(std::move(r));
    pos += length;
  }

  std::string out;
  // Records longer than the walks allow may stand in any hand-made file; the compiler refuses them
  // in files with labels or conditions unless told.
  for (const Record& r : records)
    if (r.bytes.size() > kMaxWalkableRecord) {
      out += "@allowlongrecords\n";
      break;
    }
  if (tables.declare && (!tables.flags.empty() || !tables.registers.empty())) out += printer.Declarations() + "\n";
  // True right after a message, whose blank line already separates it, so a following message adds
  // no second blank line.
  bool after_message = false;
  for (size_t i = 0; i < records.size();) {
    // A message: read mark, speaker, text lines, line end.
    if (records[i].Is(0x07) && i + 1 < records.size() && records[i + 1].Is('%')) {
      const DecodedRecord& mark = records[i].decoded.record;
      const DecodedRecord& speaker = records[i + 1].decoded.record;
      size_t k = i + 2;
      bool texts_ok = true;
      while (k < records.size() && records[k].Is(0x09)) {
        // One empty text record keeps the whole group out of the message form.
        texts_ok = texts_ok && !records[k].decoded.record.Text("text").empty();
        ++k;
      }
      std::string_view name = speaker.Text("name"), face = speaker.Text("face");
      const uint32_t id = static_cast<uint32_t>(mark.Number("message"));
      // The group becomes a message only with a line end present, an id below kReadMarkCount that
      // no earlier message took, and a speaker the brackets can carry; otherwise each record is
      // written alone below.
      if (texts_ok && k < records.size() && records[k].Is(0x0A) && id < kReadMarkCount && !message_ids->count(id) &&
          SpeakerFitsBrackets(name, face)) {
        message_ids->insert(id);
        if (!out.empty() && !after_message) out += "\n";
        std::string line = "#" + std::to_string(mark.Number("message"));
        if (!name.empty() || !face.empty()) {
          line += " 【" + PlainCp932ToUtf8(name);
          if (!face.empty()) line += "|" + PlainCp932ToUtf8(face);
          line += "】";
        }
        if (k == i + 2) {
          out += line + "\n";
        } else {
          // The first text line shares the "#id" line; a space separates them only without a
          // speaker bracket, as in "#12 hello" against "#12 【A】hello".
          out += line + (name.empty() && face.empty() ? " " : "") +
                 TextLineFromCp932(records[i + 2].decoded.record.Text("text")) + "\n";
          for (size_t t = i + 3; t < k; ++t) out += TextLineFromCp932(records[t].decoded.record.Text("text")) + "\n";
        }
        out += "\n";
        after_message = true;
        // Skips the line-end record as well.
        i = k + 1;
        continue;
      }
    }
    std::optional<std::string> line;
    if (records[i].decoded.ok()) {
      line = printer.Command(records[i].decoded.record);
      if (line) {
        // Each printed line is compiled again with the same tables, and a line whose bytes differ
        // in any way is dropped for "@raw".
        auto back = CompileCommandLine(*line, tables.flags, tables.registers);
        if (!back || !std::equal(back->begin(), back->end(), records[i].bytes.begin(), records[i].bytes.end()))
          line.reset();
      }
    }
    // The length byte is left out of "@raw", leaving opcode and fields.
    if (!line) line = "@raw " + Hex(records[i].bytes.subspan(1));
    out += *line + "\n";
    after_message = false;
    ++i;
  }
  // The compiler ends a file with "@end" unless it already ends so, then a zero byte.
  const bool ends = !records.empty() && (records.back().bytes[1] == '@' || records.back().bytes[1] == 0xFF);
  if (!ends) out += "@noautoend\n";
  if (!terminator) out += "@noterminator\n";
  if (!trailer.empty()) out += "@trailer " + Hex(trailer) + "\n";
  return out;
}

DecompiledArchive DecompileArchive(const std::string& archive_path) {
  DecompiledArchive out;
  // Reads entries straight from the archive file.
  TArcLoad archive(nullptr);
  if (!archive.OpenArchive(archive_path)) {
    out.error = "not a readable archive: " + archive_path;
    return out;
  }
  auto listing = archive.ListEntries();
  if (!listing) {
    out.error = "the archive directory is malformed";
    return out;
  }
  // Reads one whole entry; an entry that will not open or reads short gives nothing, and a
  // zero-size entry reads no bytes.
  auto read = [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (!archive.OpenEntry(name, false)) return std::nullopt;
    std::vector<uint8_t> data(archive.EntrySize);
    long got = data.empty() ? 0 : archive.Read(data.data(), data.size());
    archive.CloseEntry();
    if (got != static_cast<long>(data.size())) return std::nullopt;
    return data;
  };
  DecompileTables tables;
  // A missing table is skipped and its names stay unknown, while a malformed one fails the whole
  // archive.
  for (const char* table : {"FlgTbl", "RegTbl"}) {
    auto data = read(table);
    if (!data) continue;
    auto entries = std::string_view(table) == "FlgTbl" ? ReadFlagTable(*data) : ReadRegisterTable(*data);
    if (!entries) {
      out.error = std::string("malformed ") + table;
      return out;
    }
    (std::string_view(table) == "FlgTbl" ? tables.flags : tables.registers) = std::move(*entries);
  }
  // Only the first source file carries the declarations.
  bool first = true;
  // Shared by every file so that an id used in an earlier file is not written as "#id" again.
  std::set<uint32_t> ids;
  for (const ArchiveListing& e : *listing) {
    if (e.Name == "FlgTbl" || e.Name == "RegTbl") continue;
    auto [folder, file] = SplitEntryName(e.Name);
    // An entry becomes a file name only without a folder, when non-empty and plain CP932.
    if (!folder.empty() || file.empty() || !IsPlainCp932(file)) {
      out.error = "entry '" + Cp932ToUtf8Lossy(e.Name) + "' cannot be a source file name";
      return out;
    }
    std::string utf8 = PlainCp932ToUtf8(file);
    // Names holding '/' or equal to "." or ".." would point outside the file's own name.
    if (utf8.find('/') != std::string::npos || utf8 == "." || utf8 == "..") {
      out.error = "entry '" + utf8 + "' cannot be a source file name";
      return out;
    }
    auto data = read(e.Name);
    if (!data) {
      out.error = "cannot read entry '" + utf8 + "'";
      return out;
    }
    tables.declare = first;
    first = false;
    // Files keep entry order; the name is the entry name plus ".tss".
    out.files.push_back({utf8 + ".tss", DecompileFile(*data, tables, &ids)});
  }
  out.ok = true;
  return out;
}

}  // namespace tessel::scc
