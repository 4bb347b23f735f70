// Forked children for the tests.
#include "support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tessel::test {

// Returns body's exit code from a forked child, or -1 when fork or waitpid fails or the child ends
// abnormally; _exit skips atexit handlers, and waits interrupted by signals are retried.
int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Groups and group ID are dropped before the user ID, which can no longer change them afterward.
bool DropRoot() {
  if (::geteuid() != 0) return true;
  constexpr gid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

}  // namespace tessel::test
