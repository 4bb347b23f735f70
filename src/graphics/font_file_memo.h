// The memo of font files: which file each face name resolved to in the last run, kept in the save
// folder, so that a start-up finds its faces without loading fontconfig's configuration and caches.
// A missing, damaged or stale memo only costs that lookup; it is rewritten when it changed.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/glyph_rasterizer.h"

namespace tessel {

inline constexpr char kFontMemoFileName[] = "FontFiles.cache";

// The memo's text: a first line naming the format, then one line per face name with, separated by
// tabs, the name (UTF-8), the face index, the file's size and modification time (nanoseconds), the
// family and the file's path. Entries whose texts cannot be written on one line are left out.
std::string FormatFontMemo(const std::vector<KnownFontFile>& files);
// None when the text is not a whole, well-formed memo.
std::optional<std::vector<KnownFontFile>> ParseFontMemo(std::string_view text);

// Reads the memo file and hands each entry to the face lookup (AdoptKnownFontFile checks that its
// file is unchanged). Returns the entries read, none of them when the file is absent or damaged.
std::vector<KnownFontFile> UseFontMemo(const std::filesystem::path& file);
// The entries read, updated with every face name resolved since; when that differs from `read`, the
// file is replaced (temporary file, flushed, renamed). False when a needed write failed.
bool UpdateFontMemo(const std::filesystem::path& file, const std::vector<KnownFontFile>& read);

}  // namespace tessel
