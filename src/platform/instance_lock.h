// The single-instance lock: a lock file held with flock for the life of the process, in the per-user
// runtime folder ($XDG_RUNTIME_DIR, else the configuration folder).
#pragma once
#include <filesystem>
#include <string>

namespace tessel::platform {

enum class LockResult {
  kAcquired,        // this process is the only copy
  kAlreadyRunning,  // another copy holds the lock
  kFailed,          // the lock file could not be created or locked
};

class InstanceLock {
 public:
  // `folder` holds the lock file `name` (created with its parents when missing).
  InstanceLock(std::filesystem::path folder, std::string name);
  ~InstanceLock();  // releases the lock
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  LockResult Acquire();
  // What went wrong when Acquire failed (for the message shown).
  const std::string& Error() const { return error_; }
  // The default folder: $XDG_RUNTIME_DIR, else the configuration folder.
  static std::filesystem::path DefaultFolder();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace tessel::platform
