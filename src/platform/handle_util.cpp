// POSIX implementation of the extra handle operations (fstat, memfd_create).
#include "platform/handle_util.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessel::platform {

// Only a regular file has a size here. A pipe, socket or device descriptor gives -1, as does an
// invalid handle.
int64_t FileSize(FileHandle h) {
  if (h < 0) return -1;
  struct stat st;
  if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Copies `bytes` into an anonymous memory-backed file and rewinds it, so callers read it from
// offset 0 like an opened file. Any failed write or seek closes it and returns kInvalidHandle. An
// empty span gives an empty file.
FileHandle OpenMemoryFile(std::span<const uint8_t> bytes) {
  int fd = ::memfd_create("tessel-bytes", MFD_CLOEXEC);
  if (fd < 0) return kInvalidHandle;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return kInvalidHandle;
    }
    done += static_cast<size_t>(w);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return kInvalidHandle;
  }
  return fd;
}

}  // namespace tessel::platform
