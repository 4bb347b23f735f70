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

// Finds `relative` (components separated by "/" or "\") below `folder`, matching each component
// without regard to ASCII case when no exact match exists. Empty when not found.
std::optional<std::filesystem::path> FindFileIgnoreCase(const std::filesystem::path& folder, std::string_view relative);

}  // namespace tessel
