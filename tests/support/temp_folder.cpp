// Per-test temporary folders.
#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace tessel::test {

// mkdtemp replaces the XXXXXX in place and creates the folder under a unique name, so it needs the
// string's writable buffer. A failure throws, so no test runs without its folder.
TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessel_test_XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// Errors are swallowed so that the destructor never throws.
TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  std::filesystem::path file = path_ / relative;
  // Folder creation throws on failure, but a failed write of the file itself is not reported; the
  // path is returned either way.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::filesystem::path TempFolder::Write(const std::filesystem::path& relative, std::span<const uint8_t> bytes) const {
  // The bytes are passed on unchanged, viewed as characters.
  return Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tessel::test
