// Memory-backed read handles over memfd_create.
#include "platform/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace tessel::platform {

// Copies the bytes into an anonymous memory file and returns its descriptor; any failure closes it
// and gives kInvalidHandle.
FileHandle OpenMemoryFile(std::span<const uint8_t> bytes) {
  int fd = ::memfd_create("tessel-bytes", MFD_CLOEXEC);
  if (fd < 0) return kInvalidHandle;
  size_t done = 0;
  // A write may take fewer bytes than asked, so the loop resumes at `done`, retrying on EINTR.
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return kInvalidHandle;
    }
    done += static_cast<size_t>(w);
  }
  // Writing leaves the offset at the end, so the first read would otherwise see end of file.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return kInvalidHandle;
  }
  return fd;
}

}  // namespace tessel::platform
