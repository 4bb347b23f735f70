// Characters of the heroine's name: CP932 and UTF-8 texts split into characters, and the test of
// what a name may hold (characters that code page 932 has, no control characters).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// The characters of a CP932 text, one or two bytes each (a lead byte at the very end stands alone).
std::vector<std::string> SplitCp932Characters(std::string_view cp932);
// The characters of a UTF-8 text as their UTF-8 bytes (a stray continuation byte stands alone).
std::vector<std::string> SplitUtf8Characters(std::string_view utf8);

// The CP932 characters of typed UTF-8 text; none when any character of it cannot be part of a name:
// code page 932 lacks it (emoji, Hangul, accented Latin letters) or it is a control character.
std::optional<std::vector<std::string>> NameCharacters(std::string_view utf8);
// The CP932 characters of an input method's composition, for showing: a character code page 932
// lacks shows as "？".
std::vector<std::string> CompositionCharacters(std::string_view utf8);

// Bytes of the longest start of `cp932` that is at most `max` bytes and ends between characters.
size_t Cp932FittingLength(std::string_view cp932, size_t max);

}  // namespace tessel
