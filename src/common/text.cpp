// CP932 <-> UTF-8 through glibc's iconv, and ASCII case folding of plain and CP932 names.
#include "common/text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace tessel {
namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in, bool lossy) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports an unsupported pair as (iconv_t)-1, and each call opens and closes its own
  // descriptor.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // The buffer is four times the input plus 16 bytes. If the output still does not fit, iconv
  // stops with E2BIG after converting what fits, and the loop appends that part and retries with
  // the buffer emptied.
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  bool ok = true;
  while (src_left > 0) {
    char* dst = buf.data();
    size_t dst_left = buf.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // Output converted before an error is appended first, so it survives in both modes.
    out.append(buf.data(), dst - buf.data());
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      if (!lossy) {
        ok = false;
        break;
      }
      // EILSEQ means an invalid sequence and EINVAL an incomplete one at the end; either way, one
      // input byte becomes one "?".
      out.push_back('?');  // EILSEQ or EINVAL: skip one byte and go on
      ++src;
      --src_left;
    }
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, false); }
std::optional<std::string> Utf8ToCp932(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, false); }
std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  // Lossy conversion never breaks out of the loop, so an empty result comes only from a failed
  // iconv_open.
  return Convert("UTF-8", "CP932", cp932, true).value_or(std::string());
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// Returns the longest prefix of at most `limit` bytes that does not split a two-byte character.
// For example, "A" followed by a two-byte character with limit 2 keeps 1, because 1 + 2 > 2. A
// lone lead byte at the end counts as one byte.
size_t Cp932CutLength(std::string_view text, size_t limit) {
  size_t keep = 0;
  while (keep < text.size()) {
    const size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size() ? 2 : 1;
    if (keep + step > limit) break;
    keep += step;
  }
  return keep;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool Cp932EqualIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // A lead byte and its trail byte are compared exactly, so a trail byte that looks like an
    // ASCII letter is not folded. The i < size check covers a lead byte at the very end.
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
      if (a[i] != b[i]) return false;
      ++i;
      if (i < a.size() && a[i] != b[i]) return false;
    } else if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace tessel
