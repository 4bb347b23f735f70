// Work done in a forked child process, for tests of what a process leaves behind when it is limited
// (file size, permissions) or killed.
#pragma once
#include <functional>

namespace tessel::test {

// Runs `body` in a forked child, which ends with its result as exit status without running the
// parent's exit handlers; returns that status, or -1 when the child did not exit normally.
int RunInChild(const std::function<int()>& body);

// In a child: gives up root for user and group "nobody" (65534), so that file permissions apply to
// it. True when the process is not root or gave root up.
bool DropRoot();

}  // namespace tessel::test
