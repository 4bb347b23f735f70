// SCRATCH
#pragma once
#include <filesystem>
#include <optional>
#include <vector>
#include "platform/clock.h"
#include "platform/message_box.h"
namespace tessel {
struct DataLocation { std::filesystem::path picture_archive_path, voice_pack_path, music_file_path, opening_movie_path; };
std::optional<DataLocation> LocateDataFiles(const std::filesystem::path&, const std::vector<std::filesystem::path>&, platform::MessageBox&, platform::Clock&);
std::vector<std::filesystem::path> RemovableMediaRoots();
std::filesystem::path ChooseSaveFolder(const std::filesystem::path&, const std::string&);
}
