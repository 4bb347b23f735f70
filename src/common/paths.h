// Paths: data and save files name folders with "\"; here they map to "/", and a file is found
// whatever the case of its name, as on the system the data was made for.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessel {

// Replaces every "\" with "/".
std::string BackslashToSlash(std::string_view path);

// A CP932 name ("\" or "/" between folders) as the file system holds it: "\" characters of their
// own become "/" (the second byte of a two-byte character may be 0x5C and stays part of it), then
// the name is converted to UTF-8; a name that is not valid CP932 keeps its bytes.
std::string Cp932PathToUtf8(std::string_view cp932);

// Finds `relative` (components separated by "/" or "\") below `folder`, matching each component
// without regard to ASCII case when no exact match exists. Empty when not found.
std::optional<std::filesystem::path> FindFileIgnoreCase(const std::filesystem::path& folder, std::string_view relative);

}  // namespace tessel
