// The heroine's name placeholders.
#include "screens/name_placeholders.h"

#include "common/text.h"
#include "screens/name_text.h"

namespace tessel {
namespace {

constexpr std::string_view kSurnamePlaceholder = "\x81\x93\x90\xA9\x81\x93";    // "％姓％"
constexpr std::string_view kGivenNamePlaceholder = "\x81\x93\x96\xBC\x81\x93";  // "％名％"

// Offset of the first `pattern` in `text` that starts a character; npos when there is none.
size_t FindAtCharacter(std::string_view text, std::string_view pattern) {
  for (size_t at = 0; at + pattern.size() <= text.size();) {
    if (text.compare(at, pattern.size(), pattern) == 0) return at;
    // Two bytes are skipped after a lead byte, so a trail byte is never tried as a match start and
    // a placeholder can only match on a character boundary.
    at += IsCp932LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  }
  return std::string_view::npos;
}

bool ReplaceFirst(std::string& text, std::string_view pattern, std::string_view replacement) {
  const size_t at = FindAtCharacter(text, pattern);
  if (at == std::string_view::npos) return false;
  text.replace(at, pattern.size(), replacement);
  return true;
}

}  // namespace

bool ExpandNamePlaceholders(std::string& text, std::string_view surname, std::string_view given_name, size_t capacity) {
  // Both replacements work on a copy, so `text` is left unchanged when neither placeholder is
  // found.
  std::string work = text;
  const bool surname_found = ReplaceFirst(work, kSurnamePlaceholder, surname);
  // The given-name placeholder is searched in the text after the surname has been put in.
  const bool given_name_found = ReplaceFirst(work, kGivenNamePlaceholder, given_name);
  if (!surname_found && !given_name_found) return false;
  // One byte is kept for the terminating NUL: with the default capacity of 253 the result is cut
  // to at most 252 bytes, never inside a two-byte character; a capacity of 0 empties it.
  work.resize(Cp932FittingLength(work, capacity > 0 ? capacity - 1 : 0));
  text = std::move(work);
  return true;
}

}  // namespace tessel
