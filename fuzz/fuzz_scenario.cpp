// Fuzzes the scenario player: the input is a scenario file, stored under the names the sample
// scenarios jump to, and run for a bounded number of frames with random input, settings and
// restarts drawn from a generator seeded by the input's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formats/archive.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"

namespace {

using namespace tessel;

// Shows nothing and answers every OK/Cancel question with its default, so no run waits on a
// dialog.
class QuietBox : public platform::MessageBox {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  bool AskOkCancel(std::string_view, std::string_view, bool default_ok) override { return default_ok; }
};

// Frames per run; each advances the fake clock by 33 ms, so a run covers 80 × 33 = 2640 ms of
// play.
constexpr int kFrames = 80;

// Mixes each input byte into the hash (xor, then multiply), so the same input always seeds the
// same sequence of inputs, settings and restarts.
uint64_t Fnv1a(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// Draws one of 24 cases per frame; cases 16 to 23 do nothing, so a third of frames get no input,
// and clicks at a random point take 3 in 24.
void RandomInput(TScnPlay& player, std::mt19937_64& rng) {
  namespace vk = platform::vk;
  switch (rng() % 24) {
    case 0:
    case 1:
    case 2:
      player.MouseDown(0, 0, static_cast<int>(rng() % 800), static_cast<int>(rng() % 600));
      break;
    case 3:
      player.MouseDown(1, 0, 400, 300);
      break;
    case 4:
      player.MouseUp(0, 0, 400, 300);
      break;
    case 5:
      player.MouseMove(0, static_cast<int>(rng() % 800), static_cast<int>(rng() % 600));
      break;
    case 6:
      player.KeyDown(vk::kCtrl, 0);
      break;
    case 7:
      player.KeyUp(vk::kCtrl, 0);
      break;
    case 8:
      player.KeyDown(rng() % 2 ? vk::kEnter : vk::kSpace, 0);
      break;
    case 9:
      player.KeyDown(rng() % 2 ? vk::kDown : vk::kUp, 0);
      break;
    case 10:
      player.ToggleBacklog();
      break;
    case 11:
      player.WheelDown();
      break;
    case 12:
      player.SetAutoMode(rng() % 2);
      player.SetAutoWait(static_cast<int>(rng() % 8));
      break;
    case 13:
      // Gives speeds from -2 to 4, so negative speeds are exercised as well.
      player.SetTextSpeed(static_cast<int>(rng() % 7) - 2);
      break;
    case 14:
      player.SetSkipReadOnly(rng() % 2);
      break;
    case 15:
      player.SetPaused(rng() % 2);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<ArchiveEntry> entries;
  // The same bytes go under every name the scenarios may jump to.
  for (const char* name : {"Main", "NewGame", "Common", "Dream", "Sub"}) entries.push_back({name, bytes});
  const std::vector<uint8_t> image = WriteArchive(entries);
  if (image.empty()) return 0;
  int fd = memfd_create("fuzz_scenario", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t done = 0;
  // Writes until the whole image is in the memory file; a failing or zero write ends the loop and
  // leaves the file short.
  while (done < image.size()) {
    ssize_t w = write(fd, image.data() + done, image.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  QuietBox box;
  platform::FakeClock clock;
  {
    // The inner scope destroys the player and the archive it owns before the descriptor is closed.
    auto archive = std::make_unique<TArcLoad>(&box);
    // The archive is opened by path, through the process's descriptor table, so it reads the
    // memory file.
    if (archive->OpenArchive("/proc/self/fd/" + std::to_string(fd))) {
      TScnPlay player(clock, box);
      player.AttachArchives(std::move(archive), nullptr, nullptr, nullptr);
      player.LoadTables();
      // Scenarios that never wait use up every frame's work; a small allowance keeps runs short.
      player.SetWorkPerUpdate(1000);
      std::mt19937_64 rng(Fnv1a(data, size));
      player.SetTextSpeed(static_cast<int>(rng() % 4));
      if (player.StartFile("Main")) {
        for (int frame = 0; frame < kFrames; ++frame) {
          RandomInput(player, rng);
          clock.Advance(33);
          player.SetElapsed(33);
          player.Update(true);
          // A frame being skipped gets a second update in the same frame.
          if (player.SkipThisFrame()) player.Update(false);
          // About one frame in 97 restarts at either scenario name.
          if (rng() % 97 == 0) player.StartFile(rng() % 2 ? "Main" : "Sub");
          if (rng() % 61 == 0) {
            // Save and restore, sometimes with a byte of the image changed.
            player.BuildSaveImage();
            std::vector<uint8_t> saved(player.SaveImage().begin(), player.SaveImage().end());
            // Half of the restores get one byte changed; xor with 1..255 never leaves the byte as
            // it was.
            if (!saved.empty() && rng() % 2) saved[rng() % saved.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            player.RestoreImage(saved);
          }
        }
        player.Stop();
      }
    }
  }
  // Closed last, after everything reading from it is gone.
  close(fd);
  return 0;
}
