// Text helpers: CP932 (Shift-JIS) <-> UTF-8 conversion through iconv, CP932 character lengths,
// and ASCII-only case folding used for archive entry names.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessel {

// Converts; empty optional when the input is not valid in the source encoding or has no
// representation in the target one.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Lossy forms for messages and logs: invalid bytes become '?'.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// True for the first byte of a two-byte CP932 character (0x81-0x9F, 0xE0-0xFC).
inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Length of the longest prefix of `text` of at most `limit` bytes that does not split a two-byte
// character (a lead byte at the very end stands alone).
size_t Cp932CutLength(std::string_view text, size_t limit);

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string AsciiUpper(std::string_view s);
// Byte-wise comparison that folds only ASCII letters.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// Compares two CP932 names folding ASCII letters of single-byte characters only; both bytes of a
// two-byte character compare exactly (its second byte may look like an ASCII letter). Archive
// entry names and animation pattern and sequence names compare this way.
bool Cp932EqualIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace tessel
