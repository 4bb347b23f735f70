/*
 * Sets up and drives the benchmark game: the constructor makes a fresh temporary folder, links the
 * built data into its install folder, lets `prepare` add files, then hands the fake platform parts
 * to the main form as services and starts it. Frame moves the fake clock and the form on by one
 * frame's milliseconds.
 */
#include "bench_game.h"

#include <cstdlib>
#include <string>

namespace tessel::bench {

namespace fs = std::filesystem;

namespace {

fs::path MakeFolder() {
  std::string pattern = (fs::temp_directory_path() / "tessel-bench-XXXXXX").string();
  // mkdtemp fills in the X's in place, so `pattern` then names the new folder; on failure an empty
  // path is returned.
  return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

}  // namespace

BenchGame::BenchGame(StartOptions options, const std::function<void(const fs::path& install)>& prepare)
    : folder_(MakeFolder()) {
  const fs::path install = folder_ / "install";
  fs::create_directories(install / "Saves");
  const fs::path data = fs::path(TESSEL_BINARY_DIR) / "game" / "data";
  for (const char* name : {"tessel.scb", "tessel.arc", "tessel2.arc", "tessel.BMX", "tessel.wsm", "tessel.vpk"}) {
    fs::create_symlink(data / name, install / name);
  }
  install_.folder = install.string();
  if (prepare) prepare(install);
  lock_ = std::make_unique<platform::InstanceLock>(folder_ / "run", "tessel.lock");
  services_ = std::make_unique<platform::Services>(
      platform::Services{clock_, messages_, presenter_, input_, display_, install_, files_, *lock_, sound_, 7});
  form_ = std::make_unique<TMainForm>(*services_, std::move(options));
  ok_ = form_->InitGame();
  if (ok_) form_->FormShow();
}

BenchGame::~BenchGame() {
  form_.reset();
  std::error_code error;
  fs::remove_all(folder_, error);
}

void BenchGame::Frame() {
  clock_.Advance(kFrameMs);
  form_->UpdateFrame(kFrameMs);
  form_->Flow().ReleaseClosed();
}

bool BenchGame::FramesUntil(const std::function<bool()>& done, int cap) {
  for (int i = 0; i < cap; ++i) {
    if (done()) return true;
    Frame();
  }
  // Checked once more after the last frame, so a condition reached on frame `cap` still counts as
  // met.
  return done();
}

}  // namespace tessel::bench
