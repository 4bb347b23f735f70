// Manifest syntax: one entry a line, fields separated by blanks, "#" lines are comments.
//   base FILE.png [X,Y] [bm|bc] [24|32]
//   part NAME FILE.png X,Y [bm|bc] [24|32]
// A field may be quoted ("...", with \" and \\ inside) to hold blanks or start with "#".
#include "manifest.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace tessel::tools {

namespace {

// Splits a line into fields; false on an unterminated quote.
bool SplitFields(const std::string& line, std::vector<std::string>* fields) {
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) return true;
    std::string field;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        field += c;
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') field += line[i++];
    }
    fields->push_back(std::move(field));
  }
}

// Drops one leading '+', which std::from_chars does not accept, and then needs the whole rest to
// parse as an int: "+7" gives 7, while "", "7x" or a value beyond int fail.
bool ParseInt(std::string_view s, int* out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

// "X,Y" with both inside the signed 16-bit range the picture header holds.
bool ParsePosition(const std::string& s, int* x, int* y) {
  // Splits at the first comma only, so "1,2,3" fails because "2,3" is not a whole int. The range
  // is checked after parsing: "40000,0" parses but fails the int16 test.
  size_t comma = s.find(',');
  if (comma == std::string::npos) return false;
  if (!ParseInt(std::string_view(s).substr(0, comma), x) || !ParseInt(std::string_view(s).substr(comma + 1), y)) {
    return false;
  }
  auto fits = [](int v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
  };
  return fits(*x) && fits(*y);
}

// Only looks for a comma, so any field holding one is read as a position, and a bad one is
// reported as a bad position rather than as an unknown option.
bool IsPosition(const std::string& s) { return s.find(',') != std::string::npos; }

// Options may come in any order and may repeat, and the last of each kind wins: "bm bc 24" leaves
// BC and 24.
bool ParseOptions(const std::vector<std::string>& fields, size_t from, ManifestPicture* pic, std::string* error) {
  for (size_t i = from; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f == "bm" || f == "BM") {
      pic->Format = PictureFormat::BM;
    } else if (f == "bc" || f == "BC") {
      pic->Format = PictureFormat::BC;
    } else if (f == "24" || f == "32") {
      pic->Bits = f == "24" ? 24 : 32;
    } else {
      *error = "unknown option '" + f + "' (expected bm, bc, 24 or 32)";
      return false;
    }
  }
  return true;
}

std::string Quote(const std::string& s) {
  bool plain = !s.empty() && s[0] != '"' && s[0] != '#';
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') plain = false;
  }
  if (plain) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The format is always written, but the bits only when set, so Bits 0 (choose from the PNG's
// alpha) stays 0 when the text is parsed again.
std::string Options(const ManifestPicture& p) {
  std::string out = p.Format == PictureFormat::BM ? " bm" : " bc";
  if (p.Bits != 0) out += " " + std::to_string(p.Bits);
  return out;
}

}  // namespace

std::optional<Manifest> ParseManifest(const std::string& text, std::string* error) {
  Manifest m;
  size_t start = 0;
  int line_no = 0;
  auto fail = [&](const std::string& message) {
    *error = std::to_string(line_no) + ": " + message;
    return std::nullopt;
  };
  // The "<=" test also parses a last line that has no newline. Text ending in '\n' yields one
  // extra empty line, which is skipped, and empty text gives an empty manifest.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_no;
    size_t first = line.find_first_not_of(" \t\r");
    // A line is a comment only when "#" is its first non-blank character; a "#" later in the line
    // belongs to a field.
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<std::string> f;
    if (!SplitFields(line, &f)) return fail("unterminated quote");
    ManifestPicture pic;
    pic.Line = line_no;
    std::string message;
    // f[0] exists here because the line has a non-blank character, so SplitFields either pushed a
    // field or already failed.
    if (f[0] == "base") {
      if (m.Base) return fail("a second base picture");
      if (!m.Parts.empty()) return fail("the base picture must come before the parts");
      if (f.size() < 2) return fail("base needs a PNG file");
      pic.File = f[1];
      size_t next = 2;
      // The base position is optional and stays 0,0 when the third field has no comma.
      if (f.size() > 2 && IsPosition(f[2])) {
        if (!ParsePosition(f[2], &pic.X, &pic.Y)) return fail("bad position '" + f[2] + "' (X,Y from -32768 to 32767)");
        next = 3;
      }
      if (!ParseOptions(f, next, &pic, &message)) return fail(message);
      m.Base = pic;
    } else if (f[0] == "part") {
      if (f.size() < 4) return fail("part needs a name, a PNG file and a position X,Y");
      pic.Name = f[1];
      pic.File = f[2];
      if (!ParsePosition(f[3], &pic.X, &pic.Y)) return fail("bad position '" + f[3] + "' (X,Y from -32768 to 32767)");
      if (!ParseOptions(f, 4, &pic, &message)) return fail(message);
      m.Parts.push_back(pic);
    } else {
      return fail("unknown entry '" + f[0] + "' (expected base or part)");
    }
  }
  return m;
}

// The base is written first, matching the parse rule that it precedes the parts, and always with
// an explicit X,Y, so 0,0 is written too.
std::string FormatManifest(const Manifest& m) {
  std::string out = "# tessel-mbf picture set manifest\n";
  if (m.Base) {
    out += "base " + Quote(m.Base->File) + " " + std::to_string(m.Base->X) + "," + std::to_string(m.Base->Y) +
           Options(*m.Base) + "\n";
  }
  for (const auto& p : m.Parts) {
    out += "part " + Quote(p.Name) + " " + Quote(p.File) + " " + std::to_string(p.X) + "," + std::to_string(p.Y) +
           Options(p) + "\n";
  }
  return out;
}

}  // namespace tessel::tools
