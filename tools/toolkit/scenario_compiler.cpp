// The scenario compiler: parses ".tss" sources into items (records, raw records, messages), gives
// flags and registers their slots, numbers the messages, encodes through the command table and
// checks what the player's record walks and jumps need.
//
// Sections: parsed forms; line parser; command parser; symbol slots; message ids; encoding and
// checks; tables and archive; id assignment.
#include "toolkit/scenario_compiler.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <set>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "common/text.h"
#include "formats/archive.h"
#include "scenario/records/command_table.h"
#include "toolkit/command_template.h"
#include "toolkit/scenario_source.h"

namespace tessel::scc {

// Formats as "file:line:column: error: message". A line of 0 marks a problem with the whole file
// and leaves out the position.
std::string Diagnostic::ToString() const {
  std::string s = file;
  if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
  s += error ? ": error: " : ": warning: ";
  s += message;
  return s;
}

namespace {

// ---- Parsed forms ------------------------------------------------------------------------------

struct SymbolRef {
  // field indexes item.record.fields; EncodeFile writes the allocated slot into that field's
  // number. flag chooses the flag space or the register space.
  size_t field = 0;
  bool flag = true;
  std::string name;  // CP932
  int line = 0, column = 0;
};

// One record to emit. A table record has record.command set. A raw record has a null command, and
// its opcode and argument bytes are held in raw.
struct Item {
  int line = 0, column = 0;
  DecodedRecord record;      // command set for table records
  std::vector<uint8_t> raw;  // "@raw": opcode and arguments
  std::vector<SymbolRef> refs;
  bool pending_message_id = false;  // read mark of a message written without "#id"
  bool is_raw() const { return record.command == nullptr; }
  // A raw item's opcode is its first byte, or 0 when raw is empty.
  uint8_t opcode() const { return is_raw() ? (raw.empty() ? 0 : raw[0]) : record.command->opcode; }
};

struct Declaration {
  bool flag = true;
  std::string name;         // CP932
  std::optional<int> slot;  // none: allocated; -1: no storage
  std::string file;
  int line = 0, column = 0;
};

// One message opened by StartMessage. NumberMessages fills in id and the read mark's number, while
// AssignMessageIds inserts "#id " at line_index and insert_at.
struct MessageInfo {
  size_t item = 0;  // index of its read-mark item
  std::optional<uint32_t> id;
  int line = 0, column = 0;
  size_t line_index = 0;  // 0-based line of its first line
  size_t insert_at = 0;   // byte offset in that line where "#id " goes
};

struct ParsedFile {
  std::string path;
  std::string entry;
  std::vector<Item> items;
  std::vector<MessageInfo> messages;
  // Cleared by @noautoend and @noterminator; EncodeFile reads both flags after the records.
  bool autoend = true;
  bool terminator = true;
  bool long_records = false;  // "@allowlongrecords": no 127-byte limit
  // Bytes from every @trailer line in the file, concatenated in order and written after the
  // terminator.
  std::vector<uint8_t> trailer;
};

// Appends to the caller's vector, which must outlive it. HasErrors scans the whole vector,
// including entries that were there before this wrapper was made.
class Diagnostics {
 public:
  explicit Diagnostics(std::vector<Diagnostic>& out) : out_(out) {}
  void Error(const std::string& file, int line, int column, std::string message) {
    out_.push_back({file, line, column, true, std::move(message)});
  }
  void Warning(const std::string& file, int line, int column, std::string message) {
    out_.push_back({file, line, column, false, std::move(message)});
  }
  bool HasErrors() const {
    return std::any_of(out_.begin(), out_.end(), [](const Diagnostic& d) { return d.error; });
  }

 private:
  std::vector<Diagnostic>& out_;
};

// Only blank and tab count as spaces; the CR of a CRLF line end is removed before parsing.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// ---- Command parser ----------------------------------------------------------------------------

struct RowError {
  // ParseCommand uses progress to choose, among several rows with one name, the error of the row
  // that got furthest.
  size_t progress = 0;  // tokens accepted before the failure
  size_t offset = 0;
  std::string message;
};

// Joins a field's symbol words with ", " for error messages, giving "a, b" for two symbols.
std::string SymbolList(const FieldSpec& f) {
  std::string s;
  for (const FieldSymbol& sym : f.symbols) s += (s.empty() ? "" : ", ") + std::string(sym.word);
  return s;
}

// A flag or register reference: "#slot", a name word, or a quoted name.
bool ParseSlotRef(const Token& t, bool flag, size_t field, Item& item, int line, int column, DecodedRecord& rec,
                  std::string& why) {
  // "#12" sets the slot directly. stol must consume every character after '#', so "#12x" is
  // refused; text that is not a number, or overflows, throws and falls through to the same
  // message.
  if (t.kind == Token::kWord && t.text.size() > 1 && t.text[0] == '#') {
    try {
      size_t used = 0;
      long v = std::stol(t.text.substr(1), &used);
      if (used == t.text.size() - 1) {
        rec.fields[field].number = v;
        return true;
      }
    } catch (...) {
    }
    why = "expected a slot number after '#'";
    return false;
  }
  std::string name;
  if (t.kind == Token::kString) {
    name = t.text;
  } else if (t.kind == Token::kWord && IsNameWord(t.text)) {
    auto cp = Utf8ToCp932(t.text);
    if (!cp) {
      why = "name has no Shift-JIS (CP932) form";
      return false;
    }
    name = *cp;
  } else {
    why = flag ? "expected a flag name or #slot" : "expected a register name or #slot";
    return false;
  }
  if (name.empty()) {
    why = "empty name";
    return false;
  }
  // A name is only recorded here. EncodeFile writes its slot into the field after AllocateSymbols
  // has seen every file.
  item.refs.push_back({field, flag, name, line, column});
  return true;
}

// Tries the field's role first (flag, register, register or value), then its type (quoted string,
// fixed or trailing bytes), and otherwise a symbol word or a number. On failure `why` holds the
// message that ParseRow reports.
bool ParseField(const CommandSpec& row, size_t fi, const Token& t, Item& item, int line, int column, std::string& why) {
  const FieldSpec& f = row.fields[fi];
  DecodedRecord& rec = item.record;
  FieldValue& v = rec.fields[fi];
  switch (f.role) {
    case FieldRole::kFlag:
      return ParseSlotRef(t, true, fi, item, line, column, rec, why);
    case FieldRole::kRegister:
      return ParseSlotRef(t, false, fi, item, line, column, rec, why);
    case FieldRole::kRegisterOrValue: {
      // The operand-kind byte is the field before the operand's pair (set here, never written).
      int kind = -1;
      for (size_t k = 0; k < row.fields.size(); ++k)
        if (row.fields[k].role == FieldRole::kOperandKind) kind = static_cast<int>(k);
      if (t.kind == Token::kNumber || t.kind == Token::kChar) {
        v.number = t.number;
        // A literal operand sets the kind field to its default number, and a register operand sets
        // it to 'R'. AllocateSymbols tests the "rkind" field for 'R' to tell register slots from
        // plain values.
        if (kind >= 0) rec.fields[kind].number = row.fields[kind].default_number;
        return true;
      }
      // ParseSlotRef's more specific message is replaced with one that also names the numeric
      // form.
      if (!ParseSlotRef(t, false, fi, item, line, column, rec, why)) {
        why = "expected a number, a register name or #slot";
        return false;
      }
      if (kind >= 0) rec.fields[kind].number = 'R';
      return true;
    }
    default:
      break;
  }
  switch (f.type) {
    case FieldType::kString:
      if (t.kind != Token::kString) {
        why = "expected a quoted string for " + std::string(f.name);
        return false;
      }
      v.text = t.text;
      return true;
    case FieldType::kBytes:
    case FieldType::kRest:
      if (t.kind != Token::kString && t.kind != Token::kHex) {
        why = "expected a string or hex\"...\" for " + std::string(f.name);
        return false;
      }
      v.text = t.text;
      if (f.type == FieldType::kBytes) {
        // A kBytes field has a fixed size, so shorter text is padded with NULs: "ab" in a 4-byte
        // field becomes "ab\0\0". kRest keeps the length it was given.
        if (v.text.size() > f.size) {
          why = std::string(f.name) + " holds at most " + std::to_string(f.size) + " bytes";
          return false;
        }
        v.text.resize(f.size, '\0');
      }
      return true;
    default:
      break;
  }
  // Symbol words are tried before numbers. A word that matches no symbol falls through to the
  // error.
  if (t.kind == Token::kWord) {
    for (const FieldSymbol& sym : f.symbols)
      if (sym.word == t.text) {
        v.number = sym.value;
        return true;
      }
  }
  // A character token carries a number as well and is accepted wherever a number is.
  if (t.kind == Token::kNumber || t.kind == Token::kChar) {
    v.number = t.number;
    return true;
  }
  why = "expected a number" + std::string(f.type == FieldType::kChar ? " or 'c'" : "") + " for " + std::string(f.name);
  if (!f.symbols.empty()) why += " (or one of: " + SymbolList(f) + ")";
  return false;
}

// Matches tokens one by one against the row's template parts. Once the tokens run out, an optional
// part ends the match and every part after it is skipped. Any required part still missing is an
// error. Matching fails on a literal word that differs, on a field with an unknown name (index
// -1), on a field that does not parse, or on tokens left over. err.progress counts the tokens
// accepted before the failure.
bool ParseRow(const CommandSpec& row, const std::vector<Token>& tokens, size_t line_end, int line,
              const std::string& text, Item& item, RowError& err) {
  // Starts from a fresh record and clears refs, so nothing from an earlier attempt on the same
  // item carries over.
  item.record = MakeRecord(row);
  item.refs.clear();
  size_t t = 0;
  for (const TemplatePart& part : SplitTemplate(row)) {
    if (t >= tokens.size()) {
      if (part.optional) break;
      // A part missing at the end of the line is reported at line_end, just past the last
      // character.
      err = {t, line_end, "missing " + std::string(part.field ? part.word : "'" + std::string(part.word) + "'")};
      return false;
    }
    const Token& tok = tokens[t];
    if (!part.field) {
      if (tok.kind != Token::kWord || tok.text != part.word) {
        err = {t, tok.offset, "expected '" + std::string(part.word) + "'"};
        return false;
      }
    } else {
      std::string why;
      if (part.field_index < 0 ||
          !ParseField(row, part.field_index, tok, item, line, ColumnOf(text, tok.offset), why)) {
        err = {t, tok.offset, why};
        return false;
      }
    }
    ++t;
  }
  if (t < tokens.size()) {
    err = {t, tokens[t].offset, "too many arguments"};
    return false;
  }
  return true;
}

// ---- Line parser -------------------------------------------------------------------------------

// How "@voice clip" finds its clips: in the index, or (message-id assignment, which writes no
// records) not at all.
struct VoiceClipLookup {
  const std::vector<VoicePackIndexEntry>* index = nullptr;
  bool required = true;  // a missing index is an error
};

// Reads one source line by line and dispatches on the first non-blank character: ';' is a comment,
// '*' a label, '@' a command, and anything else is text. Text lines join the open message until a
// blank line, label, command, or a new "#id" or speaker line closes it. Each message yields a read
// mark, a speaker record, one text record per non-empty line, and a closing 0x0A record. Items go
// to out_.items; declarations go to the decls_ list shared by every file.
class FileParser {
 public:
  FileParser(const SourceFile& src, ParsedFile& out, std::vector<Declaration>& decls, Diagnostics& diags,
             VoiceClipLookup voices)
      : src_(src), out_(out), decls_(decls), diags_(diags), voices_(voices) {}

  void Run() {
    std::string_view all = src_.text;
    size_t pos = 0;
    size_t index = 0;
    // Together with the break below, this gives a final empty line when the text ends in '\n', and
    // that line closes any open message: "a\nb" gives lines "a" and "b", while "a\n" gives "a" and
    // "".
    while (pos <= all.size()) {
      size_t end = all.find('\n', pos);
      if (end == std::string_view::npos) end = all.size();
      std::string_view line = all.substr(pos, end - pos);
      // Strips the CR of a CRLF line end, so text and columns come out the same for both line-end
      // styles.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      line_ = std::string(line);
      line_no_ = static_cast<int>(index) + 1;
      line_index_ = index;
      ParseLine();
      ++index;
      if (end == all.size()) break;
      pos = end + 1;
    }
    // Closes a message still open at the end, which happens when the text does not end in a line
    // break.
    EndMessage();
  }

 private:
  void Error(size_t offset, std::string message) {
    diags_.Error(src_.path, line_no_, ColumnOf(line_, offset), std::move(message));
  }

  // The returned reference points into out_.items and is valid only until the next item is added.
  Item& Add(const CommandSpec& row, size_t offset) {
    Item item;
    item.line = line_no_;
    item.column = ColumnOf(line_, offset);
    item.record = MakeRecord(row);
    out_.items.push_back(std::move(item));
    return out_.items.back();
  }

  void ParseLine() {
    size_t p = 0;
    while (p < line_.size() && IsSpace(line_[p])) ++p;
    if (p >= line_.size()) {
      EndMessage();
      return;
    }
    const char c = line_[p];
    // A comment line leaves an open message open, so comments can sit between the lines of one
    // message.
    if (c == ';') return;
    if (c == '*') {
      EndMessage();
      ParseLabel(p);
      return;
    }
    if (c == '@') {
      EndMessage();
      ParseCommand(p);
      return;
    }
    ParseTextLine(p);
  }

  void ParseLabel(size_t p) {
    size_t start = p + 1;
    size_t end = start;
    while (end < line_.size() && !IsSpace(line_[end]) && line_[end] != ';') ++end;
    size_t rest = end;
    while (rest < line_.size() && IsSpace(line_[rest])) ++rest;
    // The label name runs up to the first blank or ';'. After it only blanks or a comment may
    // follow.
    if (end == start) return Error(p, "label name expected after '*' (write @label \"\" for an empty name)");
    if (rest < line_.size() && line_[rest] != ';') return Error(rest, "unexpected text after the label name");
    std::string name;
    SourceError e;
    if (!SourceToCp932(std::string_view(line_).substr(start, end - start), start, false, name, e))
      return Error(e.offset, e.message);
    Item& item = Add(*FindCommandsByName("label").front(), p);
    item.record.Find("name")->text = name;
  }

  void ParseCommand(size_t p) {
    size_t k = p + 1;
    while (k < line_.size() && !IsSpace(line_[k]) && line_[k] != ';') ++k;
    std::string keyword = line_.substr(p + 1, k - p - 1);
    std::vector<Token> tokens;
    SourceError e;
    // The rest of the line is tokenized before the keyword is checked, so a tokenizer error is
    // reported first.
    if (!Tokenize(line_, k, tokens, e)) return Error(e.offset, e.message);
    size_t line_end = line_.size();
    if (keyword.empty()) return Error(p, "command name expected after '@'");
    if (keyword == "raw") return ParseRaw(p, tokens);
    if (keyword == "defflag" || keyword == "defreg") return ParseDeclaration(p, keyword == "defflag", tokens);
    // These directives apply to the whole file wherever they appear, and repeating one changes
    // nothing.
    if (keyword == "noautoend" || keyword == "noterminator" || keyword == "allowlongrecords") {
      if (!tokens.empty()) return Error(tokens[0].offset, "@" + keyword + " takes no arguments");
      if (keyword == "allowlongrecords")
        out_.long_records = true;
      else
        (keyword == "noautoend" ? out_.autoend : out_.terminator) = false;
      return;
    }
    if (keyword == "trailer") {
      if (tokens.size() != 1 || tokens[0].kind != Token::kHex)
        return Error(p, "@trailer takes one hex\"...\" argument");
      out_.trailer.insert(out_.trailer.end(), tokens[0].text.begin(), tokens[0].text.end());
      return;
    }
    // A successful rewrite falls through and is parsed as an ordinary @voice row. A failed one has
    // already been reported.
    if (keyword == "voice" && !tokens.empty() && tokens[0].kind == Token::kWord && tokens[0].text == "clip" &&
        !NameVoiceClip(tokens))
      return;
    auto rows = FindCommandsByName(keyword);
    if (rows.empty()) return Error(p + 1, "unknown command '@" + keyword + "'");
    RowError best;
    bool have_best = false;
    // Tries each table row with this name in order, and the first that matches wins. Otherwise the
    // error comes from the row that accepted the most tokens, with ties going to the earlier row:
    // if one row fails at token 1 and another at token 3, the second row's message is shown.
    for (const CommandSpec* row : rows) {
      Item item;
      item.line = line_no_;
      item.column = ColumnOf(line_, p);
      RowError err;
      if (ParseRow(*row, tokens, line_end, line_no_, line_, item, err)) {
        out_.items.push_back(std::move(item));
        return;
      }
      if (!have_best || err.progress > best.progress) {
        best = err;
        have_best = true;
      }
    }
    Error(best.offset, "@" + keyword + ": " + best.message);
  }

  // "@voice clip CLASS NAME ..." is "@voice pack CLASS OFFSET SIZE ..." with the offset and size of
  // the clip the voice pack's index lists under NAME; rewrites the tokens to that form.
  bool NameVoiceClip(std::vector<Token>& tokens) {
    // Needs at least "clip", a class and a name. One token gives "missing class" and two give
    // "missing clip name".
    if (tokens.size() < 3) {
      Error(line_.size(), "@voice clip: missing " + std::string(tokens.size() < 2 ? "class" : "clip name"));
      return false;
    }
    Token& name_token = tokens[2];
    std::optional<std::string> name;
    // A quoted name is turned back into UTF-8 by Cp932ToUtf8 before it is compared with the index
    // names. A bare word is compared as written.
    if (name_token.kind == Token::kString)
      name = Cp932ToUtf8(name_token.text);
    else if (name_token.kind == Token::kWord)
      name = name_token.text;
    if (!name || name->empty()) {
      Error(name_token.offset, "@voice clip: expected a clip name");
      return false;
    }
    uint32_t offset = 0, size = 0;
    // Without an index, and when the index is not required, offset and size stay 0. That is enough
    // for message-id assignment, which never encodes records.
    if (voices_.index) {
      auto found = std::find_if(voices_.index->begin(), voices_.index->end(),
                                [&](const VoicePackIndexEntry& e) { return e.name == *name; });
      if (found == voices_.index->end()) {
        Error(name_token.offset, "unknown voice clip '" + *name + "' (not in the voice pack index)");
        return false;
      }
      offset = found->offset;
      size = found->size;
    } else if (voices_.required) {
      Error(name_token.offset, "@voice clip needs the voice pack index (tessel-scc --voices FILE.idx)");
      return false;
    }
    // "clip CLASS NAME rest" becomes "pack CLASS OFFSET SIZE rest". Both new number tokens take
    // the name's offset, so any error in them points at the name.
    tokens[0].text = "pack";
    name_token = Token{Token::kNumber, "", offset, name_token.offset};
    tokens.insert(tokens.begin() + 3, Token{Token::kNumber, "", size, name_token.offset});
    return true;
  }

  // The hex bytes are the opcode and its arguments. EncodeFile adds the length byte in front.
  void ParseRaw(size_t p, const std::vector<Token>& tokens) {
    if (tokens.size() != 1 || (tokens[0].kind != Token::kHex) || tokens[0].text.empty())
      return Error(p, "@raw takes one hex\"...\" argument: the opcode and argument bytes");
    Item item;
    item.line = line_no_;
    item.column = ColumnOf(line_, p);
    item.raw.assign(tokens[0].text.begin(), tokens[0].text.end());
    out_.items.push_back(std::move(item));
  }

  void ParseDeclaration(size_t p, bool flag, const std::vector<Token>& tokens) {
    const char* what = flag ? "@defflag" : "@defreg";
    // One or two tokens are accepted: a name and an optional slot or "none".
    if (tokens.empty() || tokens.size() > 2) return Error(p, std::string(what) + " NAME [SLOT|none]");
    Declaration d;
    d.flag = flag;
    d.file = src_.path;
    d.line = line_no_;
    d.column = ColumnOf(line_, tokens[0].offset);
    if (tokens[0].kind == Token::kString) {
      d.name = tokens[0].text;
    } else if (tokens[0].kind == Token::kWord && IsNameWord(tokens[0].text)) {
      auto cp = Utf8ToCp932(tokens[0].text);
      if (!cp) return Error(tokens[0].offset, "name has no Shift-JIS (CP932) form");
      d.name = *cp;
    } else {
      return Error(tokens[0].offset, "expected a name");
    }
    if (tokens.size() == 2) {
      if (tokens[1].kind == Token::kWord && tokens[1].text == "none") {
        d.slot = -1;
      } else if (tokens[1].kind == Token::kNumber && tokens[1].number >= 0 && tokens[1].number < 2048) {
        d.slot = static_cast<int>(tokens[1].number);
      } else {
        return Error(tokens[1].offset, "expected a slot 0..2047 or none");
      }
    }
    decls_.push_back(std::move(d));
  }

  // Text line: ["#id"] ["【name|face】"] text.
  void ParseTextLine(size_t p) {
    bool starts_message = false;
    std::optional<uint32_t> id;
    const size_t first = p;
    // "#" followed by a digit starts an id only when the digits reach the end of the line or a
    // blank: "#12 text" carries id 12, while "#12abc" is plain text.
    if (line_[p] == '#' && p + 1 < line_.size() && std::isdigit(static_cast<unsigned char>(line_[p + 1]))) {
      size_t q = p + 1;
      uint64_t v = 0;
      while (q < line_.size() && std::isdigit(static_cast<unsigned char>(line_[q]))) {
        // The clamp at 2^40 keeps long digit runs from overflowing, and every clamped value is
        // still refused by the check below.
        v = std::min<uint64_t>(v * 10 + (line_[q] - '0'), 1ull << 40);
        ++q;
      }
      if (q >= line_.size() || IsSpace(line_[q])) {
        if (v >= kReadMarkCount) return Error(p, "message id must be below 131072 (the read marks hold 131072)");
        id = static_cast<uint32_t>(v);
        starts_message = true;
        p = q;
        while (p < line_.size() && IsSpace(line_[p])) ++p;
      }
    }
    bool has_speaker = false;
    std::string name, face;
    static constexpr std::string_view kOpen = "【", kClose = "】";
    // The speaker is written "【name|face】". Without a '|', the whole body is the name and face
    // stays empty.
    if (std::string_view(line_).substr(p, kOpen.size()) == kOpen) {
      size_t close = line_.find(kClose, p);
      if (close == std::string::npos) return Error(p, "speaker without closing 】");
      size_t inner = p + kOpen.size();
      std::string_view body = std::string_view(line_).substr(inner, close - inner);
      size_t bar = body.find('|');
      SourceError e;
      if (!SourceToCp932(body.substr(0, bar), inner, false, name, e)) return Error(e.offset, e.message);
      if (bar != std::string_view::npos && !SourceToCp932(body.substr(bar + 1), inner + bar + 1, false, face, e))
        return Error(e.offset, e.message);
      has_speaker = true;
      starts_message = true;
      p = close + kClose.size();
      while (p < line_.size() && IsSpace(line_[p])) ++p;
    }
    // Trailing blanks are dropped unless escaped.
    size_t end = line_.size();
    while (end > p && IsSpace(line_[end - 1])) {
      size_t backslashes = 0;
      while (end - 1 - backslashes > p && line_[end - 2 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 1) break;
      --end;
    }
    // A line with an id or a speaker always starts a new message, and so does any text line when
    // none is open. Other lines continue the open message. A line holding only "#5" still opens
    // message 5, with no text record.
    if (starts_message || !open_) {
      EndMessage();
      StartMessage(first, id, has_speaker ? name : std::string(), has_speaker ? face : std::string());
    }
    // Each text line becomes its own 0x09 record, and a line with nothing left after trimming adds
    // none.
    if (end > p) {
      std::string text;
      SourceError e;
      if (!SourceToCp932(std::string_view(line_).substr(p, end - p), p, true, text, e))
        return Error(e.offset, e.message);
      Item& item = Add(*FindCommand(0x09), p);
      item.record.Find("text")->text = text;
    }
  }

  // m.item is taken before the read mark is added, so it indexes that read mark. Without an id,
  // the mark holds 0 and is flagged pending until NumberMessages fills in the number. The speaker
  // record is emitted even when name and face are empty.
  void StartMessage(size_t offset, std::optional<uint32_t> id, const std::string& name, const std::string& face) {
    open_ = true;
    MessageInfo m;
    m.item = out_.items.size();
    m.id = id;
    m.line = line_no_;
    m.column = ColumnOf(line_, offset);
    m.line_index = line_index_;
    m.insert_at = offset;
    out_.messages.push_back(m);
    Item& mark = Add(*FindCommand(0x07), offset);
    mark.record.Find("message")->number = id.value_or(0);
    mark.pending_message_id = !id;
    Item& speaker = Add(*FindCommand('%'), offset);
    speaker.record.Find("name")->text = name;
    speaker.record.Find("face")->text = face;
  }

  // The closing 0x0A record takes its position from the last item, which always exists because
  // StartMessage added two.
  void EndMessage() {
    if (!open_) return;
    open_ = false;
    Item item;
    item.line = out_.items.back().line;
    item.column = out_.items.back().column;
    item.record = MakeRecord(*FindCommand(0x0A));
    out_.items.push_back(std::move(item));
  }

  const SourceFile& src_;
  ParsedFile& out_;
  std::vector<Declaration>& decls_;
  Diagnostics& diags_;
  VoiceClipLookup voices_;
  std::string line_;
  int line_no_ = 0;
  size_t line_index_ = 0;
  bool open_ = false;
};

struct Parsed {
  std::vector<ParsedFile> files;
  std::vector<Declaration> decls;
};

// A file's entry name comes from SourceFile.entry or else from its path. If neither has a CP932
// form, an error is reported, but the file is still parsed with an empty entry name so that its
// other errors appear too.
Parsed ParseAll(const std::vector<SourceFile>& sources, Diagnostics& diags, VoiceClipLookup voices) {
  Parsed parsed;
  for (const SourceFile& src : sources) {
    ParsedFile file;
    file.path = src.path;
    if (!src.entry.empty()) {
      file.entry = src.entry;
    } else if (auto e = EntryNameForPath(src.path)) {
      file.entry = *e;
    } else {
      diags.Error(src.path, 0, 0, "file name has no Shift-JIS (CP932) form");
    }
    FileParser(src, file, parsed.decls, diags, voices).Run();
    parsed.files.push_back(std::move(file));
  }
  return parsed;
}

// ---- Symbol slots ------------------------------------------------------------------------------

constexpr int kSlotCount = 2048;
constexpr int kFlagTableLimit = 128;  // "FlgTbl" keeps the slot in a signed byte
// A flag whose name starts with this prefix takes 8 consecutive slots, as SlotWidth shows.
constexpr std::string_view kNameFlagPrefix = "$Flg.";

// "$Flg.x" as a flag takes 8 slots; every register and every other flag takes 1.
int SlotWidth(bool flag, std::string_view name) {
  return (flag && name.substr(0, kNameFlagPrefix.size()) == kNameFlagPrefix) ? 8 : 1;
}

struct SymbolSpace {
  std::map<std::string, int> slots;  // name -> slot (-1: no storage)
  std::vector<TableEntry> table;
};

// Runs once for flags and once for registers. Slots written as plain numbers are marked as used.
// Names are then collected: declarations first, then first uses in file and item order. Names with
// a fixed slot are placed next, and each remaining name gets the lowest free run of its width
// below the limit. The returned table lists names in that collected order.
SymbolSpace AllocateSymbols(bool flag, const Parsed& parsed, Diagnostics& diags) {
  SymbolSpace space;
  std::bitset<kSlotCount> used;
  const int limit = flag ? kFlagTableLimit : kSlotCount;
  // Slots written as numbers stay out of the allocation.
  for (const ParsedFile& f : parsed.files)
    for (const Item& item : f.items) {
      if (item.is_raw()) continue;
      for (size_t i = 0; i < item.record.fields.size(); ++i) {
        FieldRole role = item.record.command->fields[i].role;
        bool named = std::any_of(item.refs.begin(), item.refs.end(), [&](const SymbolRef& r) { return r.field == i; });
        bool is_slot = (flag && role == FieldRole::kFlag) ||
                       (!flag && (role == FieldRole::kRegister ||
                                  (role == FieldRole::kRegisterOrValue && item.record.Number("rkind") == 'R')));
        int64_t n = item.record.fields[i].number;
        // A numeric slot outside 0..2047 marks nothing.
        if (is_slot && !named && n >= 0 && n < kSlotCount) used.set(static_cast<size_t>(n));
      }
    }
  // Names in order: declarations, then first uses.
  struct Pending {
    // slot holds the declared slot: -1 for "none", empty when it is to be allocated.
    std::string name;
    std::optional<int> slot;
    std::string file;
    int line, column;
  };
  std::vector<Pending> order;
  std::set<std::string> seen;
  for (const Declaration& d : parsed.decls) {
    if (d.flag != flag) continue;
    // Only names of the same kind are compared here, so a flag and a register may share a name.
    if (!seen.insert(d.name).second) {
      diags.Error(d.file, d.line, d.column, "'" + Cp932ToUtf8Lossy(d.name) + "' is declared twice");
      continue;
    }
    order.push_back({d.name, d.slot, d.file, d.line, d.column});
  }
  for (const ParsedFile& f : parsed.files)
    for (const Item& item : f.items)
      for (const SymbolRef& r : item.refs)
        if (r.flag == flag && seen.insert(r.name).second)
          order.push_back({r.name, std::nullopt, f.path, r.line, r.column});
  // Fixed slots first.
  std::vector<std::pair<int, int>> pinned;  // start, width
  std::set<std::string> refused;
  for (const Pending& p : order) {
    if (!p.slot || *p.slot < 0) continue;
    const int width = SlotWidth(flag, p.name);
    // A fixed run must end within the limit: the 8-slot flag "$Flg.a" at slot 124 needs 124..131,
    // which passes 128, so it is refused.
    if (*p.slot + width > limit) {
      refused.insert(p.name);
      diags.Error(p.file, p.line, p.column,
                  flag ? "a named flag needs slots below 128 (the flag table stores the slot in one byte)"
                       : "slot beyond the 2048 registers");
      continue;
    }
    // An overlap between two fixed names is only a warning, and both keep their slots. Overlaps
    // with numeric uses are not reported.
    for (auto [s, w] : pinned)
      if (*p.slot < s + w && s < *p.slot + width)
        diags.Warning(p.file, p.line, p.column, "'" + Cp932ToUtf8Lossy(p.name) + "' shares slots with another name");
    pinned.push_back({*p.slot, width});
    for (int k = 0; k < width; ++k) used.set(static_cast<size_t>(*p.slot + k));
  }
  for (const Pending& p : order) {
    if (refused.count(p.name)) continue;
    // -2 stands for "allocate". A name declared "none" keeps -1 and goes into the table with -1.
    int slot = p.slot.value_or(-2);
    if (slot == -2) {
      const int width = SlotWidth(flag, p.name);
      // First fit: with slots 0, 1 and 3 taken, a width of 1 gives slot 2 and a width of 8 gives
      // slot 4.
      for (int s = 0; s + width <= limit && slot < 0; ++s) {
        bool free = true;
        for (int k = 0; k < width && free; ++k) free = !used.test(static_cast<size_t>(s + k));
        if (free) slot = s;
      }
      if (slot < 0) {
        diags.Error(
            p.file, p.line, p.column,
            flag ? "no free flag slot below 128 for '" + Cp932ToUtf8Lossy(p.name) + "' (use #slot for more flags)"
                 : "no free register slot for '" + Cp932ToUtf8Lossy(p.name) + "'");
        continue;  // the uses of the name report nothing more
      } else {
        for (int k = 0; k < width; ++k) used.set(static_cast<size_t>(slot + k));
      }
    }
    space.slots[p.name] = slot;
    space.table.push_back({p.name, slot});
  }
  return space;
}

// ---- Message ids -------------------------------------------------------------------------------

void NumberMessages(Parsed& parsed, Diagnostics& diags) {
  // Numbers each message without an id. The count starts above the highest id written as "#N" and
  // above every read-mark record already carrying a number below the read-mark count. Unnumbered
  // messages then get the following numbers in file order: with 3 and 10 in use, they become 11,
  // 12 and so on. Duplicate "#N" ids are errors that name the first use.
  std::map<uint32_t, std::pair<std::string, int>> ids;
  int64_t highest = -1;
  for (const ParsedFile& f : parsed.files) {
    for (const MessageInfo& m : f.messages) {
      if (!m.id) continue;
      auto [it, inserted] = ids.insert({*m.id, {f.path, m.line}});
      if (!inserted)
        diags.Error(f.path, m.line, m.column,
                    "message id #" + std::to_string(*m.id) + " is also used at " + it->second.first + ":" +
                        std::to_string(it->second.second));
      highest = std::max<int64_t>(highest, *m.id);
    }
    // Covers read marks written directly as commands, as well as marks created from "#N" ids.
    for (const Item& item : f.items)
      if (!item.is_raw() && item.record.command->opcode == 0x07 && !item.pending_message_id &&
          item.record.Number("message") < kReadMarkCount)
        highest = std::max<int64_t>(highest, item.record.Number("message"));
  }
  for (ParsedFile& f : parsed.files)
    for (MessageInfo& m : f.messages) {
      if (m.id) continue;
      ++highest;
      if (highest >= kReadMarkCount) {
        diags.Error(f.path, m.line, m.column, "no message number left below 131072");
        continue;
      }
      m.id = static_cast<uint32_t>(highest);
      // m.item leads back to the message's read mark, which receives the number.
      f.items[m.item].record.Find("message")->number = highest;
      diags.Warning(f.path, m.line, m.column,
                    "message has no #id; numbered " + std::to_string(highest) +
                        " for this build only (run 'tessel-scc ids' to write stable ids into the source)");
    }
}

// ---- Encoding and checks -----------------------------------------------------------------------

bool IsWalkedRecord(const Item& item) {
  // Labels (':') and system records with sub 1, 2, 3, 31 or 32 are walked. A raw record is judged
  // by its second byte. One walked record anywhere in a file makes EncodeFile apply the walkable
  // size limit to every record in it.
  const uint8_t op = item.opcode();
  if (op == ':') return true;
  if (op != kOpcodeSystem) return false;
  int sub = item.is_raw() ? (item.raw.size() > 1 ? item.raw[1] : -1) : item.record.command->sub;
  return sub == 1 || sub == 2 || sub == 3 || sub == 31 || sub == 32;
}

bool IsConditionRecord(const Item& item) {
  // Only table records count as conditions, never raw ones.
  if (item.is_raw() || item.record.command->opcode != kOpcodeSystem) return false;
  int sub = item.record.command->sub;
  return sub == 1 || sub == 2 || sub == 31 || sub == 32;
}

bool IsBlockEnd(const Item& item) {
  return !item.is_raw() && item.record.command->opcode == kOpcodeSystem &&
         (item.record.command->sub == 3 || item.record.command->sub == 4);
}

std::string ItemName(const Item& item) {
  return item.is_raw() ? std::string("@raw") : "@" + std::string(item.record.command->name);
}

// Target forms: "NAME" for a label in the same file, and "@FILE" or "@FILE:NAME" for another
// compiled file found by entry name, ignoring ASCII case. check_targets decides whether a problem
// is an error or a warning, and without check_other_files "@" targets are not checked.
void CheckTargets(const Parsed& parsed, const CompileOptions& options, Diagnostics& diags) {
  // Each file's set holds the names of its label (':') records.
  std::vector<std::set<std::string>> labels(parsed.files.size());
  for (size_t i = 0; i < parsed.files.size(); ++i)
    for (const Item& item : parsed.files[i].items)
      if (!item.is_raw() && item.record.command->opcode == ':') labels[i].insert(std::string(item.record.Text("name")));
  auto report = [&](const std::string& file, const Item& item, const std::string& message) {
    if (options.check_targets)
      diags.Error(file, item.line, item.column, message);
    else
      diags.Warning(file, item.line, item.column, message);
  };
  for (size_t i = 0; i < parsed.files.size(); ++i) {
    const ParsedFile& f = parsed.files[i];
    for (const Item& item : f.items) {
      if (item.is_raw()) continue;
      const CommandSpec& row = *item.record.command;
      for (size_t k = 0; k < row.fields.size(); ++k) {
        if (row.fields[k].role != FieldRole::kTarget) continue;
        const std::string& target = item.record.fields[k].text;
        const bool jump = row.opcode == '!';
        // A target starting with '.' is skipped unless the record is a '!' jump.
        if (!jump && !target.empty() && target[0] == '.') continue;  // buttons and choices: no jump
        if (!target.empty() && target[0] == '@') {
          if (!options.check_other_files) continue;
          std::string_view rest = std::string_view(target).substr(1);
          size_t colon = rest.find(':');
          std::string_view file = rest.substr(0, colon);
          std::optional<size_t> found;
          for (size_t j = 0; j < parsed.files.size(); ++j)
            if (Cp932EqualIgnoreAsciiCase(parsed.files[j].entry, file)) found = j;
          if (!found) {
            report(f.path, item, "target file '" + Cp932ToUtf8Lossy(file) + "' is not among the compiled files");
            continue;
          }
          if (colon != std::string_view::npos) {
            std::string label(rest.substr(colon + 1));
            // With "@FILE:" and an empty label, only the file itself is checked.
            if (!label.empty() && !labels[*found].count(label))
              report(f.path, item,
                     "label '" + Cp932ToUtf8Lossy(label) + "' not found in '" + Cp932ToUtf8Lossy(file) + "'");
          }
        } else if (!labels[i].count(target)) {
          // A plain target, empty ones included, must name a label in the same file.
          report(f.path, item, "label '" + Cp932ToUtf8Lossy(target) + "' not found in this file");
        }
      }
    }
  }
}

void CheckBlocks(const ParsedFile& f, Diagnostics& diags) {
  // Only warns. A condition sets `open`, and only a block end with sub 4 clears it; sub 3 leaves
  // it set.
  bool open = false;
  for (size_t i = 0; i < f.items.size(); ++i) {
    const Item& item = f.items[i];
    if (IsConditionRecord(item)) {
      if (open)
        diags.Warning(f.path, item.line, item.column,
                      "conditions do not nest: the first @else or @endif ends the skip of the outer one");
      open = true;
      // Warns when a condition is followed directly by a block-end record.
      if (i + 1 < f.items.size() && IsBlockEnd(f.items[i + 1]))
        diags.Warning(f.path, item.line, item.column,
                      "a false condition steps over the record right behind it unexamined, so this @else/@endif "
                      "is not seen; put a command (e.g. @nop) between");
    } else if (IsBlockEnd(item) && item.record.command->sub == 4) {
      open = false;
    }
  }
}

// A raw item gets a length byte of raw.size()+1 in front: raw 07 01 becomes 03 07 01. A table item
// first gets its slots filled in and is then encoded by EncodeRecord. Failing items are reported
// and skipped so every problem shows, and any failure makes the result empty. After the records
// come the end record, the terminator and the trailer.
std::optional<std::vector<uint8_t>> EncodeFile(ParsedFile& f, const SymbolSpace& flags, const SymbolSpace& regs,
                                               Diagnostics& diags) {
  std::vector<uint8_t> bytes;
  // @allowlongrecords turns off the walkable size limit even in files with labels or conditions.
  const bool walked = !f.long_records && std::any_of(f.items.begin(), f.items.end(), IsWalkedRecord);
  bool ok = true;
  for (Item& item : f.items) {
    std::vector<uint8_t> record;
    if (item.is_raw()) {
      // The record, including its length byte, must fit within kMaxRecord.
      if (item.raw.size() + 1 > kMaxRecord) {
        diags.Error(f.path, item.line, item.column, "@raw: the record is longer than 255 bytes");
        ok = false;
        continue;
      }
      record.push_back(static_cast<uint8_t>(item.raw.size() + 1));
      record.insert(record.end(), item.raw.begin(), item.raw.end());
    } else {
      bool resolved = true;
      for (const SymbolRef& r : item.refs) {
        const SymbolSpace& space = r.flag ? flags : regs;
        auto it = space.slots.find(r.name);
        // A name that AllocateSymbols could not place has no entry here. Its own error was already
        // reported, so this use only fails quietly.
        if (it == space.slots.end()) {
          resolved = false;
          continue;
        }
        if (it->second < 0) {
          diags.Error(f.path, r.line, r.column, "'" + Cp932ToUtf8Lossy(r.name) + "' is declared without storage");
          resolved = false;
          continue;
        }
        // Writes the slot into the item itself, which is why the file is taken by non-const
        // reference.
        item.record.fields[r.field].number = it->second;
      }
      if (!resolved) {
        ok = false;
        continue;
      }
      EncodeResult enc = EncodeRecord(item.record);
      if (!enc.ok()) {
        std::string where = enc.field.empty() ? "" : " (" + enc.field + ")";
        diags.Error(f.path, item.line, item.column,
                    ItemName(item) + ": " + std::string(RecordErrorText(enc.error)) + where);
        ok = false;
        continue;
      }
      record = std::move(enc.bytes);
    }
    if (walked && record.size() > kMaxWalkableRecord) {
      diags.Error(f.path, item.line, item.column,
                  ItemName(item) + ": record of " + std::to_string(record.size()) +
                      " bytes; in a file with labels or conditions a record may have at most 127 bytes (text: 124 "
                      "bytes, 62 full-width characters); split the line");
      ok = false;
      continue;
    }
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  if (!ok) return std::nullopt;
  if (f.autoend) {
    // The end record is added only when the last item's opcode is neither '@' nor 0xFF.
    const bool ended = !f.items.empty() && (f.items.back().opcode() == '@' || f.items.back().opcode() == 0xFF);
    // The end record is a length of 2 followed by opcode '@'.
    if (!ended) bytes.insert(bytes.end(), {2, '@'});
  }
  if (f.terminator) bytes.push_back(0);
  bytes.insert(bytes.end(), f.trailer.begin(), f.trailer.end());
  return bytes;
}

}  // namespace

// ---- Compile -----------------------------------------------------------------------------------

CompileOutput Compile(const std::vector<SourceFile>& sources, const CompileOptions& options) {
  // The order of steps matters. NumberMessages must run before encoding, because it writes the
  // read-mark numbers. Symbols are allocated over every parsed file at once, so one name means one
  // slot everywhere. The result is ok only with no errors, no warnings under `strict`, and every
  // source encoded.
  CompileOutput out;
  Diagnostics diags(out.diagnostics);
  Parsed parsed = ParseAll(sources, diags, {options.voice_clips ? &*options.voice_clips : nullptr, true});
  // Entry names are compared pairwise, ignoring ASCII case, and the later file gets the error.
  for (size_t i = 0; i < parsed.files.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (!parsed.files[i].entry.empty() && Cp932EqualIgnoreAsciiCase(parsed.files[i].entry, parsed.files[j].entry))
        diags.Error(
            parsed.files[i].path, 0, 0,
            "entry name '" + Cp932ToUtf8Lossy(parsed.files[i].entry) + "' is also the name of " + parsed.files[j].path);
  NumberMessages(parsed, diags);
  SymbolSpace flags = AllocateSymbols(true, parsed, diags);
  SymbolSpace regs = AllocateSymbols(false, parsed, diags);
  for (ParsedFile& f : parsed.files) {
    CheckBlocks(f, diags);
    auto bytes = EncodeFile(f, flags, regs, diags);
    if (bytes) out.files.push_back({f.entry, std::move(*bytes)});
  }
  CheckTargets(parsed, options, diags);
  out.flags = flags.table;
  out.registers = regs.table;
  // The tables are built only to check that every name fits. The bytes are discarded here, and
  // BuildArchive builds them again.
  if (!WriteFlagTable(out.flags))
    diags.Error(sources.empty() ? "" : sources[0].path, 0, 0, "a flag name is too long for the flag table (124 bytes)");
  if (!WriteRegisterTable(out.registers))
    diags.Error(sources.empty() ? "" : sources[0].path, 0, 0,
                "a register name is too long for the register table (123 bytes)");
  const bool warnings_fail =
      options.strict && std::any_of(out.diagnostics.begin(), out.diagnostics.end(), [](auto& d) { return !d.error; });
  out.ok = !diags.HasErrors() && !warnings_fail && out.files.size() == sources.size();
  return out;
}

// ---- Tables and archive ------------------------------------------------------------------------

std::vector<uint8_t> BuildArchive(const CompileOutput& output) {
  // The archive holds the compiled files in order, followed by the entries "FlgTbl" and "RegTbl".
  // It is empty when either table cannot be written.
  std::vector<ArchiveEntry> entries;
  for (const CompiledFile& f : output.files) entries.push_back({f.entry, f.bytes});
  auto flags = WriteFlagTable(output.flags);
  auto regs = WriteRegisterTable(output.registers);
  if (!flags || !regs) return {};
  entries.push_back({"FlgTbl", *flags});
  entries.push_back({"RegTbl", *regs});
  return WriteArchive(entries);
}

// Splits the path only at '/', then cuts the last extension unless it starts the name:
// "dir/a.b.tss" gives "a.b", while ".tss" stays ".tss". The result is empty when the name has no
// CP932 form.
std::optional<std::string> EntryNameForPath(std::string_view path) {
  size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return Utf8ToCp932(name);
}

std::optional<std::vector<uint8_t>> CompileCommandLine(std::string_view line, std::span<const TableEntry> flags,
                                                       std::span<const TableEntry> registers) {
  // Parses one line as a file named "line" and accepts only a single non-raw item with no
  // declarations. A text line produces several items, so it is refused. Names are looked up by
  // exact match in the given tables; an unknown name, or one with slot -1, gives an empty result.
  // "@voice clip" is refused because no index is given.
  std::vector<Diagnostic> messages;
  Diagnostics diags(messages);
  SourceFile src{"line", std::string(line), "line"};
  ParsedFile file;
  std::vector<Declaration> decls;
  FileParser(src, file, decls, diags, {nullptr, true}).Run();
  if (diags.HasErrors() || file.items.size() != 1 || !decls.empty()) return std::nullopt;
  Item& item = file.items[0];
  if (item.is_raw()) return std::nullopt;
  for (const SymbolRef& r : item.refs) {
    std::optional<int> slot;
    for (const TableEntry& e : r.flag ? flags : registers)
      if (e.name == r.name) {
        slot = e.slot;
        break;
      }
    if (!slot || *slot < 0) return std::nullopt;
    item.record.fields[r.field].number = *slot;
  }
  EncodeResult enc = EncodeRecord(item.record);
  if (!enc.ok()) return std::nullopt;
  return enc.bytes;
}

// ---- Id assignment -----------------------------------------------------------------------------

IdAssignment AssignMessageIds(const std::vector<SourceFile>& sources) {
  // Parses without a voice index and returns ok false with no texts if parsing fails. Numbering
  // starts where NumberMessages would start and runs in the same order, then "#N " is inserted
  // into the source lines. Running out of numbers stops at once, leaving only the texts of earlier
  // files.
  IdAssignment out;
  Diagnostics diags(out.diagnostics);
  Parsed parsed = ParseAll(sources, diags, {nullptr, false});
  if (diags.HasErrors()) return out;
  int64_t highest = -1;
  for (const ParsedFile& f : parsed.files) {
    for (const MessageInfo& m : f.messages)
      if (m.id) highest = std::max<int64_t>(highest, *m.id);
    for (const Item& item : f.items)
      if (!item.is_raw() && item.record.command->opcode == 0x07 && !item.pending_message_id &&
          item.record.Number("message") < kReadMarkCount)
        highest = std::max<int64_t>(highest, item.record.Number("message"));
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    // Split keeping line ends so the rewritten text differs only by the inserted ids.
    std::vector<std::string> lines;
    std::string_view all = sources[i].text;
    size_t pos = 0;
    // Each piece keeps its '\n' and any '\r', so joining the pieces gives back the original text.
    // The final empty line that FileParser counts after a trailing '\n' has no piece here, which
    // is why the insertion below checks line_index against the number of lines.
    while (pos < all.size()) {
      size_t end = all.find('\n', pos);
      end = end == std::string_view::npos ? all.size() : end + 1;
      lines.emplace_back(all.substr(pos, end - pos));
      pos = end;
    }
    for (const MessageInfo& m : parsed.files[i].messages) {
      if (m.id) continue;
      if (highest + 1 >= kReadMarkCount) {
        diags.Error(sources[i].path, m.line, m.column, "no message number left below 131072");
        return out;
      }
      ++highest;
      ++out.assigned;
      // insert_at is the first non-blank character of the line, so "  【A】hi" becomes "  #12
      // 【A】hi".
      if (m.line_index < lines.size()) lines[m.line_index].insert(m.insert_at, "#" + std::to_string(highest) + " ");
    }
    std::string text;
    for (const std::string& l : lines) text += l;
    out.texts.push_back(std::move(text));
  }
  out.ok = true;
  return out;
}

}  // namespace tessel::scc
