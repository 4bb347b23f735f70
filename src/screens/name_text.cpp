// Splitting of name texts into characters and the test of what a name may hold.
#include "screens/name_text.h"

#include "common/text.h"

namespace tessel {
namespace {

// "？" in CP932.
constexpr std::string_view kUnknownCharacter = "\x81\x48";

// Bytes of the CP932 character that starts at `at`.
size_t Cp932CharacterSize(std::string_view text, size_t at) {
  // A lead byte in the last position has no trail byte and counts as a one-byte character.
  return IsCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

bool IsControl(std::string_view cp932_character) {
  const auto c = static_cast<unsigned char>(cp932_character[0]);
  // Only one-byte characters can be control characters: bytes below 0x20, and 0x7F.
  return cp932_character.size() == 1 && (c < 0x20 || c == 0x7F);
}

}  // namespace

std::vector<std::string> SplitCp932Characters(std::string_view cp932) {
  std::vector<std::string> characters;
  for (size_t at = 0; at < cp932.size();) {
    const size_t size = Cp932CharacterSize(cp932, at);
    characters.emplace_back(cp932.substr(at, size));
    at += size;
  }
  return characters;
}

std::vector<std::string> SplitUtf8Characters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (size_t at = 0; at < utf8.size();) {
    size_t end = at + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    characters.emplace_back(utf8.substr(at, end - at));
    at = end;
  }
  return characters;
}

std::optional<std::vector<std::string>> NameCharacters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (const std::string& character : SplitUtf8Characters(utf8)) {
    std::optional<std::string> cp932 = Utf8ToCp932(character);
    // Refused if the conversion fails, yields nothing, or gives a control character. Empty input
    // gives an empty list, not nullopt.
    if (!cp932 || cp932->empty() || IsControl(*cp932)) return std::nullopt;
    characters.push_back(std::move(*cp932));
  }
  return characters;
}

std::vector<std::string> CompositionCharacters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (const std::string& character : SplitUtf8Characters(utf8)) {
    std::optional<std::string> cp932 = Utf8ToCp932(character);
    const bool showable = cp932 && !cp932->empty() && !IsControl(*cp932);
    // It never fails: each character that cannot be shown becomes one "？", so the shown
    // composition has one character for each typed character.
    characters.push_back(showable ? std::move(*cp932) : std::string(kUnknownCharacter));
  }
  return characters;
}

size_t Cp932FittingLength(std::string_view cp932, size_t max) {
  size_t length = 0;
  while (length < cp932.size()) {
    const size_t size = Cp932CharacterSize(cp932, length);
    // Stops before a character that would cross `max`: "a" followed by a two-byte character with
    // max 2 gives 1.
    if (length + size > max) break;
    length += size;
  }
  return length;
}

}  // namespace tessel
