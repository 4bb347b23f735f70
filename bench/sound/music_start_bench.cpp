// Cost of starting music on the window thread: SL_PlayWSM, a fade-out followed by SL_FadeInWSM, the
// peak memory a start adds and the longest pause of the mixed output while tracks start, for a
// 3-minute 44100 Hz stereo track; and SL_Init on SDL's dummy and disk drivers. The output goes to
// SDL's disk driver at real-time pace, into a file whose growth shows when mixing stalls.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "formats/music_file.h"
#include "sound/library/sonel.h"
#include "sound/sound.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kTrackSeconds = 180;
constexpr int kTracks = 5;  // more than a cache of recent tracks could hold
constexpr int64_t kDecodedBytes = int64_t{kTrackSeconds} * kRate * 2 * sizeof(int16_t);

// Three minutes of slow chords, a different one every two seconds, slightly wider on the right, as
// the encoder sees a music track.
std::vector<uint8_t> EncodeLongTrack() {
  static constexpr double kRoots[] = {261.63, 220.00, 174.61, 196.00};
  tessel::gamesound::Pcm pcm;
  pcm.rate = kRate;
  pcm.channels = 2;
  pcm.samples.resize(size_t{kTrackSeconds} * kRate * 2);
  for (size_t i = 0; i < pcm.samples.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double root = kRoots[static_cast<size_t>(t / 2) % 4];
    const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * t / 2);
    double left = 0, right = 0;
    for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
      left += std::sin(2 * std::numbers::pi * root * ratio * t);
      right += std::sin(2 * std::numbers::pi * root * ratio * 1.003 * t);
    }
    pcm.samples[2 * i] = static_cast<float>(0.12 * swell * left);
    pcm.samples[2 * i + 1] = static_cast<float>(0.12 * swell * right);
  }
  return tessel::gamesound::EncodeOgg(pcm, 0.4f);
}

// The music file of kTracks copies of the long track, written once per process.
const fs::path& MusicFile() {
  static const fs::path path = [] {
    const fs::path folder = fs::temp_directory_path() / ("tessel-bench-sound-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<tessel::MusicTrack> tracks;
    const std::vector<uint8_t> ogg = EncodeLongTrack();
    for (int n = 1; n <= kTracks; ++n) tracks.push_back({n, 0, 0, ogg});
    std::string error;
    const auto bytes = tessel::WriteMusicFile(tracks, &error);
    const fs::path file = folder / "tessel.wsm";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("tessel-bench-sound-" + std::to_string(getpid()))); });
    return file;
  }();
  return path;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
int64_t StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.starts_with(key)) return std::stoll(line.substr(key.size()));
  }
  return 0;
}

// Sets the peak RSS back to the current RSS, so that the next peak is that of what follows.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Watches the disk driver's output file and keeps the longest time it did not grow.
class OutputWatch {
 public:
  explicit OutputWatch(fs::path file) : file_(std::move(file)), thread_([this] { Run(); }) {}
  ~OutputWatch() {
    stop_ = true;
    thread_.join();
  }
  double LongestGapMs() const { return longest_us_ / 1000.0; }

 private:
  void Run() {
    uintmax_t size = 0;
    Clock::time_point grew = Clock::now();
    while (!stop_) {
      std::error_code error;
      const uintmax_t now_size = fs::file_size(file_, error);
      const Clock::time_point now = Clock::now();
      if (!error && now_size != size) {
        if (size != 0) {
          const int64_t gap = std::chrono::duration_cast<std::chrono::microseconds>(now - grew).count();
          longest_us_ = std::max<int64_t>(longest_us_, gap);
        }
        size = now_size;
        grew = now;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  fs::path file_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> longest_us_{0};
  std::thread thread_;
};

// The library open on the disk driver with the long tracks' music file loaded; the benchmark is
// skipped when it does not open.
class MusicFixture {
 public:
  explicit MusicFixture(benchmark::State& state) : output_(MusicFile().parent_path() / "heard.raw") {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");  // real-time pace
    ok_ = SL_Init(nullptr) == 0 && SL_LoadWSM(MusicFile().c_str()) == 0;
    if (!ok_) state.SkipWithError("the sound library does not open on the disk driver");
  }
  ~MusicFixture() {
    SL_Quit();
    fs::remove(output_);
  }
  bool ok() const { return ok_; }
  const fs::path& output() const { return output_; }
  // The next track number, so that consecutive starts never find the same track.
  int NextTrack() { return next_++ % kTracks + 1; }

 private:
  fs::path output_;
  bool ok_ = false;
  int next_ = 0;
};

// SL_PlayWSM's time on the calling thread, replacing the track playing; counters give the size of
// the track's Ogg stream and the longest pause of the output while tracks start.
void BM_MusicStart(benchmark::State& state) {
  MusicFixture fixture(state);
  if (!fixture.ok()) return;
  SL_PlayWSM(fixture.NextTrack());
  OutputWatch watch(fixture.output());
  for (auto _ : state) {
    if (SL_PlayWSM(fixture.NextTrack()) != 0) state.SkipWithError("the track does not play");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the watcher see the output resume
  state.counters["track_MB"] = static_cast<double>(fs::file_size(MusicFile())) / kTracks / (1 << 20);
  state.counters["output_gap_ms"] = watch.LongestGapMs();
  state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_MusicStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scene change: the playing track fades out, the next one fades in.
void BM_MusicFadeOutFadeIn(benchmark::State& state) {
  MusicFixture fixture(state);
  if (!fixture.ok()) return;
  SL_PlayWSM(fixture.NextTrack());
  for (auto _ : state) {
    SL_FadeWSM(100, 0, -5);
    if (SL_FadeInWSM(fixture.NextTrack(), 2) != 0) state.SkipWithError("the track does not play");
  }
  state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_MusicFadeOutFadeIn)->Unit(benchmark::kMillisecond)->UseRealTime();

// How far the process's peak memory rises over 10 starts while the music plays on: in total and for
// the first start alone.
void BM_MusicStartPeakMemory(benchmark::State& state) {
  MusicFixture fixture(state);
  if (!fixture.ok()) return;
  double first_mb = 0, total_mb = 0;
  for (auto _ : state) {
    SL_StopWSM();
    ResetPeakRss();
    const int64_t before = StatusKb("VmHWM");
    SL_PlayWSM(fixture.NextTrack());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few mixing periods of the new track
    first_mb = (StatusKb("VmHWM") - before) / 1024.0;
    for (int i = 1; i < 10; ++i) {
      SL_PlayWSM(fixture.NextTrack());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    total_mb = (StatusKb("VmHWM") - before) / 1024.0;
  }
  state.counters["first_start_MB"] = first_mb;
  state.counters["ten_starts_MB"] = total_mb;
}
BENCHMARK(BM_MusicStartPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// SL_Init's time on the calling thread at start-up, opening the device of SDL's dummy (0) or disk
// (1) driver: each iteration is the first SL_Init of a new process, timed there.
void BM_SoundInit(benchmark::State& state) {
  const fs::path output = fs::temp_directory_path() / ("tessel-bench-init-" + std::to_string(getpid()) + ".raw");
  for (auto _ : state) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return state.SkipWithError("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      setenv("SDL_AUDIODRIVER", state.range(0) == 0 ? "dummy" : "disk", 1);
      setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
      const Clock::time_point start = Clock::now();
      const int32_t result = SL_Init(nullptr);
      const double seconds = result == 0 ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
      (void)!write(pipe_ends[1], &seconds, sizeof(seconds));
      _exit(0);
    }
    close(pipe_ends[1]);
    double seconds = -1;
    const bool got = read(pipe_ends[0], &seconds, sizeof(seconds)) == sizeof(seconds);
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    if (!got || seconds < 0) return state.SkipWithError("the device does not open");
    state.SetIterationTime(seconds);
  }
  fs::remove(output);
  state.SetLabel(state.range(0) == 0 ? "dummy" : "disk");
}
BENCHMARK(BM_SoundInit)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: copying as many bytes as the track holds decoded.
void BM_DecodedTrackMemcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kDecodedBytes, 1), to(kDecodedBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_DecodedTrackMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
