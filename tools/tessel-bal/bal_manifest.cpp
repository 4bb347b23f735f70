// Parser of tessel-bal manifests (the format is described in the tool's help text).
#include "bal_manifest.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <set>

#include "common/text.h"

namespace tessel::tools {
namespace {

// Splits a line into blank-separated tokens; "double quotes" keep blanks, \" and \\ escape inside
// them; '#' outside quotes starts a comment.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  // Example: `cell "a b" x.png # note` gives the tokens cell, a b, x.png. Blank lines and
  // comment-only lines give no tokens.
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      std::string token;
      ++i;
      for (;;) {
        if (i >= line.size()) {
          error = "unterminated quote";
          return false;
        }
        // A backslash takes the next character literally, so \n becomes 'n'. A backslash as the
        // last character is kept as is, and the loop then reports an unterminated quote.
        if (line[i] == '\\' && i + 1 < line.size()) {
          token += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          break;
        } else {
          token += line[i++];
        }
      }
      out.push_back(std::move(token));
    } else {
      // A bare token runs up to the next blank, so a quote or '#' inside it, as in a#b, stays part
      // of the token.
      size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string::npos) end = line.size();
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// The whole string must parse, and the range is inclusive. An empty string, a leading '+' or
// surrounding blanks fail.
bool ParseInt(const std::string& s, long lo, long hi, long& v) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, v);
  return ec == std::errc() && ptr == end && v >= lo && v <= hi;
}

// Lines are parsed in one pass. block_ decides whether item and command lines attach to the last
// pattern or sequence. Cell and pattern references are queued in pending_ and resolved only after
// every line has been read.
class Parser {
 public:
  Parser(const std::string& base_dir, std::string* error) : base_dir_(base_dir), error_(error) {}

  std::optional<BalManifest> Run(const std::string& text) {
    size_t start = 0;
    // `<=` makes a last line without a newline still get parsed. Text ending in "\n" yields one
    // extra empty line, which tokenizes to nothing.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++line_;
      std::string message;
      if (!Tokenize(text.substr(start, end - start), tokens_, message)) return Fail(message);
      if (!tokens_.empty() && !Statement()) return std::nullopt;
      start = end + 1;
    }
    if (!ResolvePending()) return std::nullopt;
    return std::move(manifest_);
  }

 private:
  enum class Block { None, Pattern, Sequence };

  // Fail returns nullopt so Run can return it directly. error_ may be null, in which case only the
  // result signals failure.
  std::nullopt_t Fail(const std::string& message) {
    if (error_) *error_ = std::to_string(line_) + ": " + message;
    return std::nullopt;
  }
  bool Error(const std::string& message) {
    Fail(message);
    return false;
  }

  // A missing token gets the same range message as a malformed number.
  bool Int(size_t index, long lo, long hi, long& v, const char* what) {
    if (index >= tokens_.size() || !ParseInt(tokens_[index], lo, hi, v)) {
      return Error(std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return true;
  }
  // An optional number: `fallback` when the token is absent.
  bool OptInt(size_t index, long lo, long hi, long fallback, long& v, const char* what) {
    if (index >= tokens_.size()) {
      v = fallback;
      return true;
    }
    return Int(index, lo, hi, v, what);
  }
  bool Name(size_t index, std::string& out, const char* what) {
    if (index >= tokens_.size()) return Error(std::string(what) + " is missing");
    auto cp932 = Utf8ToCp932(tokens_[index]);
    if (!cp932) return Error("'" + tokens_[index] + "' cannot be written in CP932");
    out = std::move(*cp932);
    return true;
  }
  // The counts include the keyword, so the message subtracts one. For example, Arity(2, 3) reports
  // "takes 1 to 2 arguments".
  bool Arity(size_t lo, size_t hi) {
    if (tokens_.size() < lo || tokens_.size() > hi) {
      return Error("'" + tokens_[0] + "' takes " + std::to_string(lo - 1) + " to " + std::to_string(hi - 1) +
                   " arguments");
    }
    return true;
  }

  bool Statement() {
    const std::string& word = tokens_[0];
    if (word == "version") return Version();
    // version, cell and empty close any open block, so an item or command after a cell is an
    // error.
    if (word == "cell" || word == "empty") return Cell(word == "empty");
    if (word == "pattern") return Pattern();
    if (word == "sequence") return Sequence();
    if (word == "item") return Item();
    // Any other first word is tried as a sequence command, and it is rejected outside a sequence.
    return Command();
  }

  bool Version() {
    block_ = Block::None;
    long anm, db0;
    if (!Arity(3, 3) || !Int(1, 0, 9, anm, "the ANM version") || !Int(2, 0, 9, db0, "the DB0 version")) return false;
    manifest_.AnmVersion = static_cast<int>(anm);
    manifest_.Db0Version = static_cast<int>(db0);
    return true;
  }

  // cell NAME FILE.png [X Y] [opaque] [rgba]  /  empty NAME [X Y]
  bool Cell(bool empty) {
    block_ = Block::None;
    if (tokens_.size() < (empty ? 2u : 3u))
      return Error(empty ? "usage: empty NAME [X Y]" : "usage: cell NAME FILE.png [X Y] [opaque] [rgba]");
    const std::string& name = tokens_[1];
    // Cell names are looked up by their UTF-8 token and are never converted to CP932.
    if (cell_index_.count(name)) return Error("cell '" + name + "' is defined twice");
    size_t next = empty ? 2 : 3;
    AnimCellSource cell;
    // A token that is not a flag starts the coordinates, so X and Y must both follow.
    if (next < tokens_.size() && tokens_[next] != "opaque" && tokens_[next] != "rgba") {
      long x, y;
      if (!Int(next, -32768, 32767, x, "X") || !Int(next + 1, -32768, 32767, y, "Y")) return false;
      next += 2;
      cell.X = static_cast<int16_t>(x);
      cell.Y = static_cast<int16_t>(y);
    }
    bool opaque = false, rgba = false;
    // Flags may repeat and come in any order; 'empty' accepts none.
    for (; next < tokens_.size(); ++next) {
      if (!empty && tokens_[next] == "opaque") {
        opaque = true;
      } else if (!empty && tokens_[next] == "rgba") {
        rgba = true;
      } else {
        return Error("unexpected '" + tokens_[next] + "'");
      }
    }
    if (!empty) {
      std::filesystem::path file(tokens_[2]);
      if (file.is_relative()) file = std::filesystem::path(base_dir_) / file;
      std::string message;
      auto loaded = CellFromPng(file.string(), rgba, &message);
      if (!loaded) return Error(message);
      // CellFromPng returns a fresh cell, so the parsed X and Y are saved and then put back on top
      // of it.
      const int16_t x = cell.X, y = cell.Y;
      cell = std::move(*loaded);
      cell.X = x;
      cell.Y = y;
      // With 'rgba', a palette PNG becomes a 32-bit cell, so 'opaque rgba' together is refused
      // here.
      if (opaque && cell.BitsPerPixel != 8) return Error("'opaque' is for 8-bit cells (palette PNG files)");
      cell.Opaque = opaque;
    }
    // The cell's position in Cells is the index that references resolve to.
    cell_index_[name] = manifest_.Content.Cells.size();
    manifest_.Content.Cells.push_back(std::move(cell));
    return true;
  }

  bool Pattern() {
    if (!Arity(2, 2)) return false;
    AnimPattern p;
    if (!Name(1, p.Name, "the pattern name")) return false;
    // The duplicate check uses the UTF-8 token, while the pattern's stored Name holds the CP932
    // form.
    if (pattern_index_.count(tokens_[1])) return Error("pattern '" + tokens_[1] + "' is defined twice");
    pattern_index_[tokens_[1]] = manifest_.Content.Patterns.size();
    manifest_.Content.Patterns.push_back(std::move(p));
    block_ = Block::Pattern;
    return true;
  }

  bool Sequence() {
    if (!Arity(2, 2)) return false;
    AnimSequence s;
    if (!Name(1, s.Name, "the sequence name")) return false;
    // Sequence names are only checked for duplicates; nothing refers to a sequence by name.
    if (!sequence_names_.insert(tokens_[1]).second) return Error("sequence '" + tokens_[1] + "' is defined twice");
    manifest_.Content.Sequences.push_back(std::move(s));
    block_ = Block::Sequence;
    return true;
  }

  // item CELL [DX DY]
  bool Item() {
    if (block_ != Block::Pattern) return Error("'item' belongs inside a pattern");
    if (!Arity(2, 4)) return false;
    long dx, dy;
    if (!OptInt(2, -32768, 32767, 0, dx, "DX") || !OptInt(3, -32768, 32767, 0, dy, "DY")) return false;
    // This is checked after the parsing above, so "item c 5" parses DX and then fails here.
    if (tokens_.size() == 3) return Error("give both DX and DY");
    auto& items = manifest_.Content.Patterns.back().Items;
    // Cell 0 is a placeholder until ResolvePending writes the real index.
    items.push_back({0, static_cast<int16_t>(dx), static_cast<int16_t>(dy)});
    pending_.push_back({line_, tokens_[1], false, manifest_.Content.Patterns.size() - 1, items.size() - 1});
    return true;
  }

  bool Command() {
    const std::string& word = tokens_[0];
    if (block_ != Block::Sequence) return Error("unknown statement '" + word + "'");
    AnimCommand c;
    long v;
    // The wait goes into W[2] and defaults to 0 when absent.
    auto wait = [&](size_t index) {
      if (!OptInt(index, 0, 65535, 0, v, "WAIT")) return false;
      c.W[2] = static_cast<uint16_t>(v);
      return true;
    };
    auto& commands = manifest_.Content.Sequences.back().Commands;
    if (word == "show-cell" || word == "show-pattern") {
      if (!Arity(2, 3) || !wait(2)) return false;
      c.W[0] = word == "show-cell" ? kAnimShowCell : kAnimShowPattern;
      // W[1] is filled in by ResolvePending. commands.size() is the index this command gets once
      // it is pushed below.
      pending_.push_back(
          {line_, tokens_[1], word == "show-pattern", manifest_.Content.Sequences.size() - 1, commands.size(), true});
    } else if (word == "jump") {
      if (!Arity(2, 3) || !Int(1, 0, 65535, v, "the command index")) return false;
      c.W[0] = kAnimJump;
      // The jump target is stored as given, with no check against the sequence length.
      c.W[1] = static_cast<uint16_t>(v);
      if (!wait(2)) return false;
    } else if (word == "hold" || word == "end") {
      if (!Arity(1, 1)) return false;
      c.W[0] = word == "hold" ? kAnimHold : kAnimEnd;
    } else if (word == "erase") {
      if (!Arity(1, 2) || !wait(1)) return false;
      c.W[0] = kAnimErase;
    } else if (word == "random-wait") {
      if (!Arity(2, 2) || !Int(1, 0, 65535, v, "MAX")) return false;
      c.W[0] = kAnimRandomWait;
      c.W[1] = static_cast<uint16_t>(v);
    } else if (word == "raw") {
      // Words 1 to 8 fill W[0] onward; words not given keep AnimCommand's default.
      if (!Arity(2, 9)) return false;
      for (size_t i = 1; i < tokens_.size(); ++i) {
        if (!Int(i, 0, 65535, v, "a word")) return false;
        c.W[i - 1] = static_cast<uint16_t>(v);
      }
    } else {
      return Error("unknown command '" + word + "'");
    }
    commands.push_back(c);
    return true;
  }

  // Cell and pattern references may name things defined later; they are resolved at the end.
  struct Pending {
    int line;
    std::string ref;
    bool isPattern;
    size_t owner;  // pattern or sequence index
    size_t index;  // item or command index
    bool isCommand = false;
  };

  // A defined name is tried first, then a plain number. For example, "item 3" with no cell named
  // "3" uses cell index 3, and needs at least four cells. line_ is set back so errors cite the
  // referring line.
  bool ResolvePending() {
    for (const Pending& p : pending_) {
      line_ = p.line;
      const auto& names = p.isPattern ? pattern_index_ : cell_index_;
      const size_t count = p.isPattern ? manifest_.Content.Patterns.size() : manifest_.Content.Cells.size();
      long index = -1;
      if (auto it = names.find(p.ref); it != names.end()) {
        index = static_cast<long>(it->second);
      } else if (!ParseInt(p.ref, 0, 65535, index)) {
        return Error(std::string(p.isPattern ? "pattern" : "cell") + " '" + p.ref + "' is not defined");
      }
      // Named references are always in range; this check matters for numeric ones.
      if (static_cast<size_t>(index) >= count) {
        return Error(std::string(p.isPattern ? "pattern" : "cell") + " index " + p.ref + " is beyond the " +
                     std::to_string(count) + " defined");
      }
      if (p.isCommand) {
        // Commands get the index in W[1], and pattern items get it in Cell.
        manifest_.Content.Sequences[p.owner].Commands[p.index].W[1] = static_cast<uint16_t>(index);
      } else {
        manifest_.Content.Patterns[p.owner].Items[p.index].Cell = static_cast<uint16_t>(index);
      }
    }
    return true;
  }

  std::string base_dir_;
  std::string* error_;
  BalManifest manifest_;
  std::vector<std::string> tokens_;
  int line_ = 0;
  Block block_ = Block::None;
  // Both maps are keyed by the UTF-8 token and map to positions in the manifest's lists.
  std::map<std::string, size_t> cell_index_;
  std::map<std::string, size_t> pattern_index_;
  std::set<std::string> sequence_names_;
  std::vector<Pending> pending_;
};

}  // namespace

// A fresh Parser per call means no line count, names or pending references carry over between
// manifests.
std::optional<BalManifest> ParseBalManifest(const std::string& text, const std::string& base_dir, std::string* error) {
  return Parser(base_dir, error).Run(text);
}

}  // namespace tessel::tools
