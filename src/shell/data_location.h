// Locating the data files at start-up: the files that must be installed, the picture archive and voice
// pack (installed, or on a mounted removable medium standing for the product DVD, with a question to
// insert it), the music file and the optional opening movie.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "sound/sonel_library.h"

namespace tessel {

// Files that must be in the current folder, checked in this order.
inline constexpr std::string_view kScenarioArchiveFile = "tessel.SCB";
inline constexpr std::string_view kMainArchiveFile = "tessel.ARC";
inline constexpr std::string_view kSecondArchiveFile = "tessel2.arc";
// The sound library's file (kSoundLibraryFile) is installed beside the program (not in the data
// folder), where start-up checks for it after the three archives.
inline constexpr bool kCheckSoundLibraryFile = true;

inline constexpr std::string_view kPictureArchiveFile = "tessel.BMX";
inline constexpr std::string_view kVoicePackFile = "tessel.vpk";
inline constexpr std::string_view kMusicFile = "tessel.wsm";
inline constexpr std::string_view kOpeningMovieFile = "tessel_op.mpg";

// Waited after OK in the insert-the-disc question before searching again.
inline constexpr uint32_t kDiscRetryMs = 500;

// The folders whose subfolders are mounted removable media: /media/$USER, /run/media/$USER, /media
// and /mnt (the user's folders only when $USER is set).
std::vector<std::filesystem::path> RemovableMediaBases();

// The first medium (a folder directly under one of `bases`, in base order, then by name) that holds
// `name` (matched whatever its case); empty when none does.
std::filesystem::path FindOnOpticalDrives(std::string_view name, const std::vector<std::filesystem::path>& bases);

struct DataLocation {
  std::filesystem::path picture_archive_path;  // `pictureArchivePath`
  std::filesystem::path voice_pack_path;       // `voicePackPath`
  std::filesystem::path music_file_path;       // `musicFilePath`
  std::filesystem::path opening_movie_path;    // `openingMoviePath`; empty: no opening movie
  std::filesystem::path drive_root;            // the medium the picture archive came from, if any
};

class DataLocator {
 public:
  // `current_folder` stands for the process's current folder ("." is the real one; start-up makes the
  // installation folder current). Found files keep the case they have on disk.
  // `program_folder` holds the program and its sound library; empty skips the library's check.
  DataLocator(std::filesystem::path install_folder, std::filesystem::path current_folder,
              std::vector<std::filesystem::path> media_bases, platform::MessageBox& messages, platform::Clock& clock,
              std::filesystem::path program_folder = {});

  // `LocateDataFiles`: false when start-up must stop (a required file or the music file missing, or
  // Cancel in the insert-the-disc question).
  bool LocateDataFiles(DataLocation& location);
  // The first of the required files missing from the current folder (the sound library: from the
  // program's folder), in the order they are checked; empty when all are there.
  std::string_view FirstMissingRequiredFile() const;
  // `FindDataFile`: the file in the current folder, else in the installation folder, else on the first
  // medium that holds it; empty when nowhere.
  std::filesystem::path FindDataFile(std::string_view name) const;

 private:
  std::filesystem::path FindIn(const std::filesystem::path& folder, std::string_view name) const;
  std::filesystem::path FindInstalled(std::string_view name) const;
  // A file of the installation, or on a medium the user is asked to insert until it is found; empty
  // after Cancel. `drive_root` is searched when empty and reused when set.
  std::filesystem::path FindOnDiscOrAsk(std::string_view name, std::string_view question,
                                        std::filesystem::path& drive_root);

  std::filesystem::path install_folder_;
  std::filesystem::path current_folder_;
  std::filesystem::path program_folder_;
  std::vector<std::filesystem::path> media_bases_;
  platform::MessageBox& messages_;
  platform::Clock& clock_;
};

// The whole search with the installation folder as the current folder; none when start-up must stop.
std::optional<DataLocation> LocateDataFiles(const std::filesystem::path& install_folder,
                                            const std::vector<std::filesystem::path>& media_bases,
                                            platform::MessageBox& messages, platform::Clock& clock,
                                            const std::filesystem::path& program_folder = {});

}  // namespace tessel
