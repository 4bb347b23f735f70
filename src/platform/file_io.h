// Read handles on files: the archive reader and the picture decoders work on an open handle
// positioned at an entry, as the data formats expect. A handle is a POSIX descriptor; -1 is none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessel::platform {

using FileHandle = int;
inline constexpr FileHandle kInvalidHandle = -1;

// Opens an existing file read-only (other readers and writers are not locked out). -1 on failure.
FileHandle OpenRead(const std::string& path);
// Reads up to `count` bytes, retrying short reads until end of file; returns bytes read or -1.
long ReadBytes(FileHandle h, void* buffer, size_t count);
// Absolute seek; returns false on failure.
bool SeekTo(FileHandle h, int64_t offset);
// Current position, -1 on failure.
int64_t Tell(FileHandle h);
void Close(FileHandle h);
bool FileExists(const std::string& path);
// Size in bytes of the open file, -1 on failure.
int64_t FileSize(FileHandle h);

// Owns a handle for the length of a scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(FileHandle h = kInvalidHandle) : h_(h) {}
  ~ScopedHandle() { Close(h_); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  FileHandle get() const { return h_; }
  FileHandle release() {
    FileHandle h = h_;
    h_ = kInvalidHandle;
    return h;
  }

 private:
  FileHandle h_;
};

}  // namespace tessel::platform
