// Saves that survive anything: a game process killed with SIGKILL at random moments while it writes
// slots and the system file never leaves either unreadable, and each file holds its old or its new
// content; a save beyond the disk's room (the file-size limit) or into a write-protected slot fails
// with the message and leaves the old slot loadable.
//
// The kill test runs 50 kills; TESSEL_KILL_RUNS=1000 runs more (by hand), TESSEL_KILL_SEED picks
// other moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "scenario/core/scn_play.h"
#include "scenario/saves/save_image.h"
#include "screens/notice.h"
#include "screens/save_slots.h"
#include "screens/system_file.h"
#include "shell/game_flow.h"
#include "shell/shell_texts.h"
#include "shell_fixture.h"
#include "support/child_process.h"

namespace tessel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 3;               // slots 1..3; target 0 is the system file
constexpr int kVersionRegister = 1000;  // each slot save carries its version here

uint64_t Hash(std::span<const uint8_t> bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::string SystemVersion(uint32_t version) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", version);
  return text;
}

// One line to the parent: 'b' before a write begins, 'd' with the written bytes' hash after it ended.
void Announce(int fd, char what, int target, uint32_t version, uint64_t hash) {
  char line[64];
  const int n =
      std::snprintf(line, sizeof line, "%c %d %u %llu\n", what, target, version, static_cast<unsigned long long>(hash));
  if (::write(fd, line, static_cast<size_t>(n)) != n) ::_exit(4);
}

// The child: slot saves and system-file writes in turn until it is killed.
[[noreturn]] void SaveForever(ShellFixture& shell, int fd, uint32_t first_version) {
  TScnPlay& player = shell.form->Player();
  for (uint32_t version = first_version;; ++version) {
    const int target = static_cast<int>(version % (kSlots + 1));
    Announce(fd, 'b', target, version, 0);
    uint64_t hash = 0;
    if (target == 0) {
      shell.form->System().SetSurname(SystemVersion(version));
      if (!shell.form->SaveSystemFile()) ::_exit(3);
      hash = Hash(shell.form->System().Bytes());
    } else {
      player.SetRegister(kVersionRegister, static_cast<int16_t>(version));
      if (!player.SaveState(SlotFilePath(shell.SaveFolder(), target).string())) ::_exit(3);
      hash = Hash(player.SaveImage());
    }
    Announce(fd, 'd', target, version, hash);
  }
}

// What the parent knows of a file: the hash of the last finished write, and the version of a write
// that began and did not finish.
struct Expected {
  std::optional<uint64_t> done;
  std::optional<uint32_t> pending;
};

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shell.StartAndRun(30));
    fs::create_directories(shell.SaveFolder());
  }

  // One child killed after `begins` writes began and a pause of `pause_us`; the lines it sent are
  // taken into `expected`. False when the child ended by itself (a save failed).
  bool KillOnce(uint32_t first_version, int begins, int pause_us) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      SaveForever(shell, fds[1], first_version);
    }
    ::close(fds[1]);
    std::string lines;
    int seen = 0;
    bool killed = false;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) seen += buffer[i] == 'b' ? 1 : 0;  // each line starts with its kind
      lines.append(buffer, static_cast<size_t>(n));
      if (!killed && seen >= begins) {
        ::usleep(static_cast<useconds_t>(pause_us));
        ::kill(pid, SIGKILL);
        killed = true;
      }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Take(lines);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  void Take(const std::string& lines) {
    size_t start = 0;
    for (size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
      char what = 0;
      int target = 0;
      unsigned version = 0;
      unsigned long long hash = 0;
      if (std::sscanf(lines.c_str() + start, "%c %d %u %llu", &what, &target, &version, &hash) != 4) continue;
      Expected& e = expected[static_cast<size_t>(target)];
      if (what == 'b') {
        e.pending = version;
      } else {
        e.done = hash;
        e.pending.reset();
      }
    }
  }

  // Every file parses, and holds the last finished write or the one that was cut off; what it holds
  // is then the finished write the next run starts from.
  void Check(int run) {
    for (int target = 0; target <= kSlots; ++target) {
      SCOPED_TRACE("run " + std::to_string(run) + ", target " + std::to_string(target));
      Expected& e = expected[static_cast<size_t>(target)];
      const fs::path path = target == 0 ? shell.SystemFilePath() : SlotFilePath(shell.SaveFolder(), target);
      const std::optional<std::vector<uint8_t>> bytes = platform::Files::ReadAll(path);
      if (!bytes) {
        EXPECT_FALSE(e.done) << "a finished write is gone";
        continue;
      }
      const bool old_content = e.done && Hash(*bytes) == *e.done;
      if (target == 0) {
        ASSERT_EQ(bytes->size(), kSystemFileSize);
        ASSERT_EQ(std::string(bytes->begin(), bytes->begin() + 4), "TSL0");
        SystemFile file;
        file.LoadBytes(*bytes, false);
        EXPECT_TRUE(old_content || (e.pending && file.Surname() == SystemVersion(*e.pending)));
      } else {
        std::string error;
        const std::optional<SaveImage> image = ParseSaveImage(*bytes, &error);
        ASSERT_TRUE(image) << error;
        EXPECT_TRUE(old_content ||
                    (e.pending && image->registers[kVersionRegister] == static_cast<int16_t>(*e.pending)));
        std::string reason;
        EXPECT_TRUE(shell.form->Player().CanRestoreState(path.string(), &reason)) << reason;
      }
      if (e.pending) ++(old_content ? cut_kept_old : cut_found_new);
      e.done = Hash(*bytes);
      e.pending.reset();
    }
  }

  ShellFixture shell;
  std::array<Expected, kSlots + 1> expected;
  int cut_kept_old = 0;   // kills inside a save (its build or its write) that left the old file
  int cut_found_new = 0;  // kills inside a save after its rename
};

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

TEST_F(KillTest, KilledWritesLeaveTheOldOrTheNewFile) {
  const int runs = EnvInt("TESSEL_KILL_RUNS", 50);
  std::mt19937 random(static_cast<uint32_t>(EnvInt("TESSEL_KILL_SEED", 16)));
  std::uniform_int_distribution<int> begins(1, 2 * (kSlots + 1));
  std::uniform_int_distribution<int> pause(0, 3000);
  for (int run = 0; run < runs; ++run) {
    ASSERT_TRUE(KillOnce(static_cast<uint32_t>(run) * 1000 + 1, begins(random), pause(random)))
        << "run " << run << ": a save failed in the child";
    Check(run);
    if (HasFatalFailure() || HasFailure()) return;
  }
  // Every target was written at least once.
  for (const Expected& e : expected) EXPECT_TRUE(e.done);
  std::printf("%d kills, %d inside a save: %d left the old file, %d the new one\n", runs, cut_kept_old + cut_found_new,
              cut_kept_old, cut_found_new);
}

// Whether the notice over the game says that a save failed; it is taken down, so that the next
// failure shows anew.
bool ToldSaveFailed(ShellFixture& shell) {
  TNotice* notice = shell.form->Flow().Notice();
  const bool told = notice && notice->Visible() && notice->Text() == texts::kSaveFailed;
  if (notice) notice->Hide();
  return told;
}

// A full disk, made real with the file-size limit in a child that ignores SIGXFSZ as the game does:
// the quick save fails with the message, and the old slot loads.
TEST(SaveFailures, FullDiskKeepsTheOldSlotAndTellsThePlayer) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(30));
  TScnPlay& player = shell.form->Player();
  const fs::path slot = SlotFilePath(shell.SaveFolder(), 36);
  shell.form->Flow().QuickSave();
  const std::optional<std::vector<uint8_t>> old_slot = platform::Files::ReadAll(slot);
  ASSERT_TRUE(old_slot);
  const uint32_t saved_at = player.Position();
  shell.RunFrames(5);
  const int status = RunInChild([&] {
    platform::IgnoreFileSizeLimitSignal();
    const rlimit limit{16 * 1024, 16 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    player.SetRegister(kVersionRegister, 7);
    shell.form->Flow().QuickSave();
    const bool told_slot = ToldSaveFailed(shell);
    const bool system_written = shell.form->SaveSystemFile();
    const bool told_system = ToldSaveFailed(shell);
    return !system_written && told_slot && told_system ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(platform::Files::ReadAll(slot), old_slot);
  EXPECT_FALSE(fs::exists(fs::path(slot.string() + ".tmp")));
  ASSERT_TRUE(player.RestoreState(slot.string())) << player.LastRestoreError();
  EXPECT_EQ(player.Position(), saved_at);
  EXPECT_NE(player.Register(kVersionRegister), 7);
}

// A write-protected slot stays as it is: the save is refused with the message, not forced.
TEST(SaveFailures, WriteProtectedSlotIsRefusedWithTheMessage) {
  ShellFixture shell;
  ASSERT_TRUE(shell.StartAndRun(30));
  const fs::path slot = SlotFilePath(shell.SaveFolder(), 36);
  shell.form->Flow().QuickSave();
  ASSERT_FALSE(ToldSaveFailed(shell));
  const std::optional<std::vector<uint8_t>> old_slot = platform::Files::ReadAll(slot);
  fs::permissions(slot, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  shell.RunFrames(5);
  shell.form->Flow().QuickSave();
  EXPECT_TRUE(ToldSaveFailed(shell));
  EXPECT_EQ(platform::Files::ReadAll(slot), old_slot);
  EXPECT_EQ(fs::status(slot).permissions() & fs::perms::owner_write, fs::perms::none);
  // The same for the system file.
  ASSERT_TRUE(shell.form->SaveSystemFile());
  fs::permissions(shell.SystemFilePath(), fs::perms::owner_read);
  EXPECT_FALSE(shell.form->SaveSystemFile());
  EXPECT_TRUE(ToldSaveFailed(shell));
  EXPECT_TRUE(shell.MessagesUtf8().empty()) << "no message box stops the game";
}

}  // namespace
}  // namespace tessel::test
