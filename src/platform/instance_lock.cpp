// The single-instance lock over flock: the lock lives as long as the open file description.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/install_settings.h"

namespace tessel::platform {

InstanceLock::InstanceLock(std::filesystem::path folder, std::string name) : path_(std::move(folder) / name) {}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

LockResult InstanceLock::Acquire() {
  if (fd_ >= 0) return LockResult::kAcquired;
  error_.clear();
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    error_ = "cannot create " + path_.parent_path().string() + ": " + ec.message();
    return LockResult::kFailed;
  }
  // Close-on-exec: a program started from the game must not keep the lock alive after it ends.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = "cannot open " + path_.string() + ": " + std::strerror(errno);
    return LockResult::kFailed;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return LockResult::kAlreadyRunning;
    error_ = "cannot lock " + path_.string() + ": " + std::strerror(err);
    return LockResult::kFailed;
  }
  fd_ = fd;
  return LockResult::kAcquired;
}

std::filesystem::path InstanceLock::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  return ConfigHome();
}

}  // namespace tessel::platform
