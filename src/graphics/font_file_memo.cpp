// Reading, checking and rewriting the memo of font files.
#include "graphics/font_file_memo.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "common/text.h"
#include "platform/files.h"

namespace tessel {
namespace {

// The first line must match this exactly, followed by a newline, or the whole memo is refused.
constexpr std::string_view kHeader = "tessel font files 1";
// Fields in order: face name, file index, size, modification time in nanoseconds, family, path.
constexpr size_t kFieldCount = 6;
// A memo holds a few lines; anything longer is not one.
constexpr size_t kMaxMemoBytes = 64 * 1024;

bool FitsOneField(std::string_view text) {
  // A tab or a line break would split the record when read back, so FormatFontMemo leaves out any
  // entry whose text holds one.
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; });
}

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, out);
  // The whole field must be the number: an empty field, "12x" or " 12" fails.
  return error == std::errc() && at == end;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    // Empty fields are kept: "a\t\tb" yields "a", "" and "b", and a line with no tab yields one
    // field.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<KnownFontFile> ParseLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() != kFieldCount) return std::nullopt;
  KnownFontFile known;
  // The empty face name (a text window's default font) is a name too.
  std::optional<std::string> name = Utf8ToCp932(fields[0]);
  if (!name) return std::nullopt;
  known.FaceName = std::move(*name);
  if (!ParseNumber(fields[1], known.File.Index) || !ParseNumber(fields[2], known.Size) ||
      !ParseNumber(fields[3], known.ModifiedNs))
    return std::nullopt;
  known.Family = std::string(fields[4]);
  known.File.Path = std::string(fields[5]);
  // Family and path must be non-empty, the same rule FormatFontMemo applies when writing.
  if (known.Family.empty() || known.File.Path.empty()) return std::nullopt;
  return known;
}

}  // namespace

std::string FormatFontMemo(const std::vector<KnownFontFile>& files) {
  std::string text(kHeader);
  text += '\n';
  for (const KnownFontFile& known : files) {
    // Entries whose name cannot be converted, or whose text cannot be written as one field, are
    // skipped rather than failing the memo.
    std::optional<std::string> name = Cp932ToUtf8(known.FaceName);
    if (!name || !FitsOneField(*name) || known.Family.empty() || !FitsOneField(known.Family) ||
        known.File.Path.empty() || !FitsOneField(known.File.Path))
      continue;
    text += *name + '\t' + std::to_string(known.File.Index) + '\t' + std::to_string(known.Size) + '\t' +
            std::to_string(known.ModifiedNs) + '\t' + known.Family + '\t' + known.File.Path + '\n';
  }
  return text;
}

std::optional<std::vector<KnownFontFile>> ParseFontMemo(std::string_view text) {
  if (text.substr(0, kHeader.size() + 1) != std::string(kHeader) + '\n') return std::nullopt;
  text.remove_prefix(kHeader.size() + 1);
  std::vector<KnownFontFile> files;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Every record, the last one included, must end with a newline; a memo with only the header
    // line gives an empty list.
    if (end == std::string_view::npos) return std::nullopt;  // a memo cut short
    std::optional<KnownFontFile> known = ParseLine(text.substr(0, end));
    // One bad line refuses the whole memo.
    if (!known) return std::nullopt;
    files.push_back(std::move(*known));
    text.remove_prefix(end + 1);
  }
  return files;
}

std::vector<KnownFontFile> UseFontMemo(const std::filesystem::path& file) {
  // One byte more than the limit is requested, so a longer file shows up as being over it.
  std::optional<std::vector<uint8_t>> bytes = platform::Files::ReadAll(file, kMaxMemoBytes + 1);
  if (!bytes || bytes->size() > kMaxMemoBytes) return {};
  std::optional<std::vector<KnownFontFile>> files =
      ParseFontMemo(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!files) return {};
  // Entries are handed to AdoptKnownFontFile only after the whole memo has parsed.
  for (const KnownFontFile& known : *files) AdoptKnownFontFile(known);
  return *files;
}

bool UpdateFontMemo(const std::filesystem::path& file, const std::vector<KnownFontFile>& read) {
  std::map<std::string, KnownFontFile> merged;
  for (const KnownFontFile& known : read) merged[known.FaceName] = known;
  // Fonts resolved in this run replace memo entries with the same face name; the map also sorts
  // the written lines by face name.
  for (KnownFontFile& known : ResolvedFontFiles()) merged[known.FaceName] = std::move(known);
  std::vector<KnownFontFile> files;
  for (auto& [name, known] : merged) files.push_back(std::move(known));
  const std::string text = FormatFontMemo(files);
  // When the merged text equals the text of what was read, nothing is written and the call counts
  // as a success.
  if (text == FormatFontMemo(read)) return true;
  return platform::Files::WriteReplacing(
      file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace tessel
