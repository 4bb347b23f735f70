// A fresh folder under the system's temporary folder for one test, removed with everything in it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tessel::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder (its parent folders are created); returns its path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;
  std::filesystem::path Write(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tessel::test
