// The data-file search of start-up, with mounted removable media standing for optical drives.
#include "shell/data_location.h"

#include <algorithm>
#include <cstdlib>

#include "common/paths.h"
#include "common/text.h"
#include "shell/shell_texts.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

}  // namespace

// The order is the search order: the user's own mount folders first, and only when USER is set and
// non-empty, then /media and /mnt.
std::vector<fs::path> RemovableMediaBases() {
  std::vector<fs::path> bases;
  const char* user = std::getenv("USER");
  if (user && *user) {
    bases.push_back(fs::path("/media") / user);
    bases.push_back(fs::path("/run/media") / user);
  }
  bases.emplace_back("/media");
  bases.emplace_back("/mnt");
  return bases;
}

// Returns the medium's root folder, not the file's path, and an empty path when no medium has the
// file.
fs::path FindOnOpticalDrives(std::string_view name, const std::vector<fs::path>& bases) {
  for (const fs::path& base : bases) {
    std::error_code ec;
    std::vector<fs::path> roots;
    // With the error_code overload a missing or unreadable base yields no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(base, ec)) {
      if (entry.is_directory(ec)) roots.push_back(entry.path());
    }
    // Sorted so that with several media the same one is picked each run.
    std::sort(roots.begin(), roots.end());
    for (const fs::path& root : roots) {
      if (FindFileIgnoreCase(root, name)) return root;
    }
  }
  return {};
}

DataLocator::DataLocator(fs::path install_folder, fs::path current_folder, std::vector<fs::path> media_bases,
                         platform::MessageBox& messages, platform::Clock& clock, fs::path program_folder)
    : install_folder_(std::move(install_folder)),
      current_folder_(std::move(current_folder)),
      program_folder_(std::move(program_folder)),
      media_bases_(std::move(media_bases)),
      messages_(messages),
      clock_(clock) {}

fs::path DataLocator::FindIn(const fs::path& folder, std::string_view name) const {
  // An empty folder gives an empty result without searching the current directory.
  if (folder.empty()) return {};
  return FindFileIgnoreCase(folder, name).value_or(fs::path());
}

fs::path DataLocator::FindInstalled(std::string_view name) const {
  // The current folder is searched before the install folder.
  fs::path found = FindIn(current_folder_, name);
  return found.empty() ? FindIn(install_folder_, name) : found;
}

// Used for files that may be on a medium but need no question to the player.
fs::path DataLocator::FindDataFile(std::string_view name) const {
  fs::path found = FindInstalled(name);
  if (!found.empty()) return found;
  fs::path root = FindOnOpticalDrives(name, media_bases_);
  return root.empty() ? fs::path() : FindIn(root, name);
}

// drive_root is in and out: the first medium found is stored in it, and later calls use it without
// searching or asking.
fs::path DataLocator::FindOnDiscOrAsk(std::string_view name, std::string_view question, fs::path& drive_root) {
  fs::path found = FindInstalled(name);
  if (!found.empty()) return found;
  if (!drive_root.empty()) {
    // The medium the picture archive came from is taken without searching further.
    fs::path on_root = FindIn(drive_root, name);
    // A name not on the chosen medium still gives a path under drive_root, which need not exist.
    return on_root.empty() ? drive_root / std::string(name) : on_root;
  }
  // Each round searches the media, asks OK or Cancel, and waits kDiscRetryMs before searching
  // again; Cancel gives an empty path.
  while (drive_root.empty()) {
    drive_root = FindOnOpticalDrives(name, media_bases_);
    if (!drive_root.empty()) break;
    // Cancel is the default: a run without a display must not ask forever.
    if (!messages_.AskOkCancel(texts::ToCp932(texts::kCaption), question, false)) return {};
    clock_.SleepMs(kDiscRetryMs);
  }
  return FindIn(drive_root, name);
}

// Only the current folder is checked for the archives; the result is the first missing name, or
// empty when all are present.
std::string_view DataLocator::FirstMissingRequiredFile() const {
  for (std::string_view required : {kScenarioArchiveFile, kMainArchiveFile, kSecondArchiveFile}) {
    if (FindIn(current_folder_, required).empty()) return required;
  }
  // The library is installed beside the program, which need not be the data folder.
  if (kCheckSoundLibraryFile && !program_folder_.empty() && FindIn(program_folder_, kSoundLibraryFile).empty())
    return kSoundLibraryFile;
  return {};
}

bool DataLocator::LocateDataFiles(DataLocation& location) {
  // Reset first, so no field is left over from an earlier call.
  location = {};
  if (!FirstMissingRequiredFile().empty()) return false;

  // The picture archive comes first, so the medium it is found on is reused for the voice pack.
  location.picture_archive_path =
      FindOnDiscOrAsk(kPictureArchiveFile, texts::ToCp932(texts::kPictureDiscQuestion), location.drive_root);
  if (location.picture_archive_path.empty()) return false;
  location.voice_pack_path =
      FindOnDiscOrAsk(kVoicePackFile, texts::ToCp932(texts::kVoiceDiscQuestion), location.drive_root);
  if (location.voice_pack_path.empty()) return false;

  // The music must be installed; it is never taken from a medium.
  location.music_file_path = FindInstalled(kMusicFile);
  if (location.music_file_path.empty()) return false;
  // The opening movie is optional: an empty path still counts as success.
  location.opening_movie_path = FindInstalled(kOpeningMovieFile);
  return true;
}

std::optional<DataLocation> LocateDataFiles(const fs::path& install_folder, const std::vector<fs::path>& media_bases,
                                            platform::MessageBox& messages, platform::Clock& clock,
                                            const fs::path& program_folder) {
  DataLocation location;
  // The install folder serves as both the current and the install folder here.
  if (!DataLocator(install_folder, install_folder, media_bases, messages, clock, program_folder)
           .LocateDataFiles(location))
    return std::nullopt;
  return location;
}

}  // namespace tessel
