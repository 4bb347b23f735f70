// Scenario source text helpers: tokenizer, escapes, CP932 conversion of source text and back.
#include "toolkit/scenario_source.h"

#include <cctype>

#include "common/text.h"

namespace tessel::scc {
namespace {

// Only space and tab separate arguments.
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// -1 for any character that is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Converts one run of plain UTF-8 text; on failure names the first character without a CP932 form.
bool ConvertRun(std::string_view run, size_t offset, std::string& out, SourceError& error) {
  // The whole run is tried first; only when it fails is it walked character by character to put
  // the error on the first character that has no CP932 form, so a failing character at byte 2 of
  // the run reports offset + 2.
  if (run.empty()) return true;
  if (auto converted = Utf8ToCp932(run)) {
    out += *converted;
    return true;
  }
  size_t i = 0;
  while (i < run.size()) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(run[i]);
    // The character length comes from the UTF-8 lead byte; a stray continuation byte counts as one
    // byte.
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    if (i + len > run.size() || !Utf8ToCp932(run.substr(i, len))) {
      error = {offset + i, "character has no Shift-JIS (CP932) form"};
      return false;
    }
    i += len;
  }
  // Reached only when each character converts alone but the whole run does not.
  error = {offset, "text has no Shift-JIS (CP932) form"};
  return false;
}

// Optional sign, then decimal or "0x" hex; "0x" needs at least one digit after it, so "0x" alone
// fails and becomes a word. "0x1F" gives 31 and "-12" gives -12.
bool ParseNumber(std::string_view s, int64_t& value) {
  bool negative = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) return false;
  int base = 10;
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d = HexValue(s[i]);
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    // The magnitude is checked after each digit against 2^40 (1099511627776), which itself still
    // passes.
    if (v > (1ull << 40)) return false;
  }
  value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

}  // namespace

// Plain text between escapes collects in a run starting at run_start and goes through ConvertRun
// when an escape or the end flushes it; escapes write their bytes directly.
bool SourceToCp932(std::string_view text, size_t offset, bool text_line, std::string& out, SourceError& error) {
  size_t run_start = 0;
  size_t i = 0;
  auto flush = [&](size_t end) {
    return ConvertRun(text.substr(run_start, end - run_start), offset + run_start, out, error);
  };
  while (i < text.size()) {
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    const size_t esc = i;
    // "\\" and "\"" each give the one byte after the backslash.
    if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      if (!flush(esc)) return false;
      out.push_back(text[i + 1]);
      i += 2;
    } else if (i + 2 < text.size() && text[i + 1] == 'x' && text[i + 2] == '{') {
      if (!flush(esc)) return false;
      size_t close = text.find('}', i + 3);
      if (close == std::string_view::npos) {
        error = {offset + esc, "\\x{ without closing }"};
        return false;
      }
      std::string_view hex = text.substr(i + 3, close - i - 3);
      if (hex.empty() || hex.size() % 2 != 0) {
        error = {offset + esc, "\\x{...} needs pairs of hex digits"};
        return false;
      }
      for (size_t k = 0; k < hex.size(); k += 2) {
        int hi = HexValue(hex[k]), lo = HexValue(hex[k + 1]);
        if (hi < 0 || lo < 0) {
          error = {offset + esc, "\\x{...} needs pairs of hex digits"};
          return false;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
      }
      i = close + 1;
    } else if (text_line && i + 1 < text.size()) {
      // In a text line a backslash makes the next character plain (for "\@", "\*", "\#", ...).
      if (!flush(esc)) return false;
      // The backslash is dropped and the next character starts the new run, so it converts as
      // ordinary text, multi-byte characters included.
      run_start = i + 1;
      i += 2;
      continue;
    } else {
      // Outside text lines, and at the end of a text line, an unknown backslash stays in the run.
      ++i;  // a lone backslash is itself
      continue;
    }
    run_start = i;
  }
  return flush(text.size());
}

bool Tokenize(std::string_view line, size_t start, std::vector<Token>& out, SourceError& error) {
  size_t i = start;
  while (true) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    // ';' where a token would start begins a comment and ends the line.
    if (i >= line.size() || line[i] == ';') return true;
    Token t;
    t.offset = i;
    const char c = line[i];
    // The scan for the closing quote steps over a backslash and the character after it, so "\""
    // does not end the string.
    if (c == '"' || (line.substr(i, 4) == "hex\"")) {
      const bool hex = c != '"';
      size_t body = hex ? i + 4 : i + 1;
      size_t j = body;
      while (j < line.size() && line[j] != '"') j += (line[j] == '\\' && j + 1 < line.size()) ? 2 : 1;
      if (j >= line.size()) {
        error = {i, "string without closing quote"};
        return false;
      }
      std::string_view inner = line.substr(body, j - body);
      if (hex) {
        // Spaces and tabs inside hex"..." are ignored; what remains must be complete pairs, and
        // hex"" gives an empty token.
        t.kind = Token::kHex;
        std::string digits;
        for (char h : inner)
          if (!IsSpace(h)) digits.push_back(h);
        if (digits.size() % 2 != 0) {
          error = {i, "hex\"...\" needs pairs of hex digits"};
          return false;
        }
        for (size_t k = 0; k < digits.size(); k += 2) {
          int hi = HexValue(digits[k]), lo = HexValue(digits[k + 1]);
          if (hi < 0 || lo < 0) {
            error = {i, "hex\"...\" needs pairs of hex digits"};
            return false;
          }
          t.text.push_back(static_cast<char>(hi * 16 + lo));
        }
      } else {
        t.kind = Token::kString;
        // The body is converted with its offset in the line, so errors point at the right column.
        if (!SourceToCp932(inner, body, false, t.text, error)) return false;
      }
      i = j + 1;
    } else if (c == '\'') {
      // 'c' or '\x{HH}': one byte.
      size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) {
        error = {i, "character literal without closing quote"};
        return false;
      }
      std::string bytes;
      if (!SourceToCp932(line.substr(i + 1, close - i - 1), i + 1, false, bytes, error)) return false;
      if (bytes.size() != 1) {
        error = {i, "a character literal holds exactly one byte"};
        return false;
      }
      t.kind = Token::kChar;
      t.number = static_cast<uint8_t>(bytes[0]);
      i = close + 1;
    } else {
      // A bare token ends at a space, ';' or '"'.
      size_t j = i;
      while (j < line.size() && !IsSpace(line[j]) && line[j] != ';' && line[j] != '"') ++j;
      t.text.assign(line.substr(i, j - i));
      int64_t n = 0;
      // Anything that parses as a number is a number; everything else is a word.
      if (ParseNumber(t.text, n)) {
        t.kind = Token::kNumber;
        t.number = n;
      } else {
        t.kind = Token::kWord;
      }
      i = j;
    }
    // A token must be followed by a space, ';' or the line end, so a word running into a quote, or
    // "a"b, is refused.
    if (i < line.size() && !IsSpace(line[i]) && line[i] != ';') {
      error = {i, "expected a space between arguments"};
      return false;
    }
    out.push_back(std::move(t));
  }
}

// Counts bytes that are not UTF-8 continuation bytes; an offset past the line counts the whole
// line. In "aé b" offset 3 gives column 3.
int ColumnOf(std::string_view line, size_t offset) {
  int column = 1;
  for (size_t i = 0; i < offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
  return column;
}

// Control bytes and 0x7F are refused byte by byte before the round trip through UTF-8 is tried.
bool IsPlainCp932(std::string_view cp932) {
  for (char c : cp932)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  auto utf8 = Cp932ToUtf8(cp932);
  if (!utf8) return false;
  auto back = Utf8ToCp932(*utf8);
  return back && *back == cp932;
}

// Empty when the bytes do not convert.
std::string PlainCp932ToUtf8(std::string_view cp932) { return Cp932ToUtf8(cp932).value_or(std::string()); }

namespace {

// Splits CP932 bytes into characters and writes each as UTF-8 when it converts back unchanged,
// else as \x{..}; `escape` decides about ASCII characters that need a backslash.
template <typename EscapeFn>
std::string Cp932ToSource(std::string_view cp932, EscapeFn escape) {
  std::string out;
  // Usual case: the whole text converts and comes back unchanged; only ASCII needs a look.
  if (IsPlainCp932(cp932)) {
    const std::string utf8 = PlainCp932ToUtf8(cp932);
    for (size_t i = 0; i < utf8.size(); ++i) {
      if (static_cast<unsigned char>(utf8[i]) < 0x80)
        out += escape(utf8[i], i, utf8);
      else
        out.push_back(utf8[i]);
    }
    return out;
  }
  // Otherwise each character is handled alone, with i indexing the CP932 bytes: printable ASCII
  // goes through escape, a plain non-ASCII character becomes UTF-8, and anything else becomes
  // \x{..}, so a lone 0A gives \x{0A}.
  size_t i = 0;
  while (i < cp932.size()) {
    const unsigned char c = static_cast<unsigned char>(cp932[i]);
    // A lead byte with nothing after it counts as one byte and ends up as \x{..}.
    size_t len = (IsCp932LeadByte(c) && i + 1 < cp932.size()) ? 2 : 1;
    std::string_view ch = cp932.substr(i, len);
    if (len == 1 && c >= 0x20 && c < 0x7F) {
      out += escape(static_cast<char>(c), i, cp932);
    } else if (c >= 0x80 && IsPlainCp932(ch)) {
      out += PlainCp932ToUtf8(ch);
    } else {
      static const char* k_hex = "0123456789ABCDEF";
      out += "\\x{";
      for (char b : ch) {
        out.push_back(k_hex[static_cast<unsigned char>(b) >> 4]);
        out.push_back(k_hex[static_cast<unsigned char>(b) & 15]);
      }
      out += "}";
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string QuoteCp932(std::string_view cp932) {
  auto escape = [](char c, size_t i, std::string_view all) -> std::string {
    if (c == '"') return "\\\"";
    if (c == '\\') {
      // Single only before plain ASCII that cannot continue an escape.
      const unsigned char next = i + 1 < all.size() ? static_cast<unsigned char>(all[i + 1]) : 0;
      // A backslash is doubled only when the next byte is not printable ASCII, is a backslash,
      // quote or 'x', or is missing; otherwise SourceToCp932 keeps the single backslash as itself.
      // So a\b stays a\b, but \x becomes \\x and a final backslash is doubled, so it cannot escape
      // the closing quote.
      if (next < 0x20 || next >= 0x7F || next == '\\' || next == '"' || next == 'x') return "\\\\";
    }
    return std::string(1, c);
  };
  return "\"" + Cp932ToSource(cp932, escape) + "\"";
}

std::string TextLineFromCp932(std::string_view cp932) {
  auto escape = [](char c, size_t i, std::string_view all) -> std::string {
    // In a text line a backslash escapes whatever follows, so every backslash is doubled.
    if (c == '\\') return "\\\\";
    // Leading '@', '*', ';', '#' or space would change what the line is, so each gets a backslash.
    if (i == 0 && (c == '@' || c == '*' || c == ';' || c == '#' || c == ' ')) return std::string("\\") + c;
    if (c == ' ' && i + 1 == all.size()) return "\\ ";  // trailing spaces are trimmed otherwise
    return std::string(1, c);
  };
  std::string out = Cp932ToSource(cp932, escape);
  // A line starting with 【 would read as a speaker.
  if (out.rfind("【", 0) == 0) out = "\\" + out;
  return out;
}

bool IsNameWord(std::string_view utf8) {
  if (utf8.empty()) return false;
  const char c = utf8[0];
  // The first character may not be a digit or one of the sigils that start numbers, strings, slot
  // references or other line forms, so "door_open" passes while "3rd" and "#5" do not.
  if ((c >= '0' && c <= '9') || std::string_view("-+=<>!#\"';@*").find(c) != std::string_view::npos) return false;
  for (char ch : utf8)
    if (IsSpace(ch) || ch == ';' || ch == '"' || static_cast<unsigned char>(ch) < 0x20) return false;
  return true;
}

}  // namespace tessel::scc
