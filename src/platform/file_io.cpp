// POSIX implementation of the read handles.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessel::platform {

// Retries the open while a signal interrupts it. A path that opens but names a folder, or whose
// fstat fails, is closed again and refused with kInvalidHandle.
FileHandle OpenRead(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidHandle;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kInvalidHandle;
  }
  return fd;
}

// Loops until `count` bytes have arrived or end of file is reached. An error after some bytes
// returns the partial count, so bytes already in `buffer` are reported. It returns -1 only when
// nothing was read: count 100, a read of 60, then an error gives 60.
long ReadBytes(FileHandle h, void* buffer, size_t count) {
  if (h < 0) return -1;
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t r = ::read(h, out + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<long>(done);
}

// Succeeds only when lseek lands exactly on `offset`. An invalid handle or a negative offset is
// refused without a call.
bool SeekTo(FileHandle h, int64_t offset) { return h >= 0 && offset >= 0 && ::lseek(h, offset, SEEK_SET) == offset; }

int64_t Tell(FileHandle h) { return h < 0 ? -1 : ::lseek(h, 0, SEEK_CUR); }

void Close(FileHandle h) {
  if (h >= 0) ::close(h);
}

// Follows a final link and accepts any existing non-folder, such as a pipe or device.
bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int64_t FileSize(FileHandle h) {
  struct stat st;
  // Reports st_size for whatever kind of file the descriptor names.
  if (h < 0 || ::fstat(h, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace tessel::platform
