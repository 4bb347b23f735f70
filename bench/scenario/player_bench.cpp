// Speed of the scenario player: records executed per second while skipping read text, the time to
// reveal a full page of text at speed 0, lines of instant text shown one after another in the
// framed dialogue window and presented, each against a memcpy of the same scenario bytes, and the
// frames of a page waiting for its click.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"
#include "formats/animation.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"
#include "platform/clock.h"
#include "platform/headless_presenter.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"
#include "scenario/windows/message_windows.h"
#include "support/recording_message_box.h"
#include "toolkit/scenario_compiler.h"

namespace {

using namespace tessel;

// A long story of read messages: narration and dialogue with speakers, flags, registers and
// conditions between them, as a chapter of the game has.
std::string SkipSource() {
  std::string src;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = std::to_string(i);
    if (i % 3 == 0) {
      src += "#" + id + " 【美咲|misaki_smile】「今日の硝子は、いつもより少しだけ青い気がする」\n「光の加減かな」\n\n";
    } else {
      src += "#" + id + " 作業台の上に、色とりどりの欠片が並んでいた。\nひとつ手に取ると、指先が冷たい。\n\n";
    }
    src += "@reg #1 += 1\n@if #1 > 100\n@flag set #2\n@else\n@flag clear #2\n@endif\n";
  }
  return src;
}

// One page: three lines of twenty-six full-width characters.
std::string PageSource() {
  const std::string line = "あいうえおかきくけこさしすせそたちつてとなにぬねのは";
  return "#1 " + line + "\n" + line + "\n" + line + "\n";
}

// Lines of instant text in the framed dialogue window, each ending its page without a wait ("/n"):
// every line puts the window's frame back and reveals the line, as the game's text workload does.
std::string LinesSource(int lines) {
  const std::string sentences[] = {"二千行のうちの一行、すぐに表示される文。", "窓の外では雨が降り続いていた。",
                                   "彼女は黙って頷き、手紙を受け取った。", "明日の朝、駅の前で待っている。"};
  std::string src = "@window \"イベント\"\n";
  for (int i = 0; i < lines; ++i) src += "#" + std::to_string(i + 1) + " " + sentences[i % 4] + "/n\n";
  return src;
}

// A page that waits for its click.
std::string WaitSource() { return "@window \"イベント\"\n#1 クリックを待つページ。\n@wait 0\n"; }

// The message window's cursor file "CURSOR": a click star of six 16 x 16 cells and a page mark of
// four 24 x 24 cells, soft-edged cells with alpha, each shown for three frames.
TBal* NewCursorFile() {
  auto cell = [](int size, int frame) {
    AnimCellSource c;
    c.BitsPerPixel = 32;
    c.Width = c.Height = size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const int d = std::abs(2 * x - size) + std::abs(2 * y - size);
        const uint8_t a = d < size ? 255 : static_cast<uint8_t>(std::max(0, 255 - (d - size) * 40));
        c.Pixels.insert(c.Pixels.end(), {static_cast<uint8_t>(40 * frame), 200, 240, a});
      }
    return c;
  };
  auto show = [](uint16_t index) {
    AnimCommand c;
    c.W[0] = kAnimShowCell;
    c.W[1] = index;
    c.W[2] = 3;
    return c;
  };
  AnimCommand back;
  back.W[0] = kAnimJump;
  AnimFileContent content;
  AnimSequence click{Utf8ToCp932("クリック").value_or(""), {}}, page{Utf8ToCp932("ページ送り").value_or(""), {}};
  for (uint16_t i = 0; i < 6; ++i) {
    content.Cells.push_back(cell(16, i));
    click.Commands.push_back(show(i));
  }
  for (uint16_t i = 6; i < 10; ++i) {
    content.Cells.push_back(cell(24, i - 6));
    page.Commands.push_back(show(i));
  }
  click.Commands.push_back(back);
  page.Commands.push_back(back);
  content.Sequences = {click, page};
  TBal* bal = new TBal;
  bal->LoadFromBytes(WriteBal(content, 4, 1));
  bal->Name = "CURSOR";
  return bal;
}

// A player over an archive compiled from `source` as file "Main", kept in a memory file.
class Fixture {
 public:
  // With `draw`, the player draws into a compositor with the game's text windows (the dialogue
  // window with a frame picture of its own) and presents what it drew, as the game's paint hook does.
  explicit Fixture(const std::string& source, bool draw = false) {
    scc::CompileOutput out = scc::Compile({{"Main.tss", source, ""}}, {});
    if (!out.ok) return;
    file_bytes = out.files[0].bytes;
    const std::vector<uint8_t> image = scc::BuildArchive(out);
    fd_ = memfd_create("player_bench", MFD_CLOEXEC);
    if (fd_ < 0 || write(fd_, image.data(), image.size()) != static_cast<ssize_t>(image.size())) return;
    auto archive = std::make_unique<TArcLoad>(&messages_);
    if (!archive->OpenArchive("/proc/self/fd/" + std::to_string(fd_))) return;
    player = std::make_unique<TScnPlay>(clock_, messages_);
    if (draw) {
      box_ = std::make_unique<TDIBBox>();
      box_->CreateScreen(800, 600);
      const std::string font = Utf8ToCp932("ＭＳ ゴシック").value_or("");
      box_->MainFont.Name = font;
      box_->MainFont.Height = -28;
      box_->SetupMainCache(1024);
      auto frame = std::make_unique<TDIBUnit>();
      frame->CreateBlank(800, 175, 24);
      for (int y = 0; y < frame->Height; ++y)
        for (int x = 0; x < frame->Width; ++x) frame->PixelAt(x, y)[0] = static_cast<uint8_t>(x + y);
      frame->Name = "MAINWIN.BMP";
      box_->ResidentUnits.push_back(std::move(frame));
      box_->Balloons.push_back(RegistryPtr<TBal>(NewCursorFile(), [](TBal* bal) { bal->Release(); }));
      CreateTextWindows(*box_, font, nullptr);
      box_->AntiAlias = true;
      box_->PresentAll(presenter_);
      player->AttachCompositor(box_.get());
      player->hooks.Paint = [this](TScnPlay&) { box_->PresentDirty(presenter_); };
    }
    player->AttachArchives(std::move(archive), nullptr, nullptr, nullptr);
  }
  ~Fixture() {
    player.reset();
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return player != nullptr; }

  std::vector<uint8_t> file_bytes;

 private:
  std::unique_ptr<TDIBBox> box_;  // declared before the player, so it outlives it
  platform::HeadlessPresenter presenter_;
  platform::FakeClock clock_;
  platform::RecordingMessageBox messages_;

 public:
  std::unique_ptr<TScnPlay> player;

 private:
  int fd_ = -1;
};

void BM_PlayerSkipRecords(benchmark::State& state) {
  Fixture f(SkipSource());
  if (!f.ok()) {
    state.SkipWithError("scenario did not build");
    return;
  }
  TScnPlay& player = *f.player;
  for (uint32_t i = 0; i < 2000; ++i) player.Marks().MarkRead(i);
  uint64_t records = 0;
  for (auto _ : state) {
    player.StartFile("Main");
    player.SetSkip(true);
    const uint64_t before = player.RecordsExecuted();
    while (player.Running() && player.State() != kStateEnded) player.Update(false);
    records += player.RecordsExecuted() - before;
  }
  state.counters["records"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.file_bytes.size()));
}
BENCHMARK(BM_PlayerSkipRecords)->Unit(benchmark::kMillisecond);

void BM_PlayerRevealPageAtSpeed0(benchmark::State& state) {
  Fixture f(PageSource(), true);
  if (!f.ok()) {
    state.SkipWithError("scenario did not build");
    return;
  }
  TScnPlay& player = *f.player;
  for (auto _ : state) {
    state.PauseTiming();
    player.StartFile("Main");
    player.SetTextSpeed(0);
    player.Update(true);  // reads up to the text record
    state.ResumeTiming();
    while (player.State() == kStateRevealing) player.Update(true);
    benchmark::DoNotOptimize(player.Windows().ShownText().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.file_bytes.size()));
}
BENCHMARK(BM_PlayerRevealPageAtSpeed0);

// One line a frame, as the game shows them: items are lines.
constexpr int kLines = 200;

void BM_PlayerInstantLines(benchmark::State& state) {
  Fixture f(LinesSource(kLines), true);
  if (!f.ok()) {
    state.SkipWithError("scenario did not build");
    return;
  }
  TScnPlay& player = *f.player;
  for (auto _ : state) {
    player.StartFile("Main");
    player.SetTextSpeed(0);
    while (player.Running() && player.State() != kStateEnded) player.Update(true);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.file_bytes.size()));
}
BENCHMARK(BM_PlayerInstantLines)->Unit(benchmark::kMillisecond);

// A page waiting for its click, frame after frame: the page cursor steps and what it changed is
// presented. Items are frames.
void BM_PlayerPageWaitFrame(benchmark::State& state) {
  Fixture f(WaitSource(), true);
  if (!f.ok()) {
    state.SkipWithError("scenario did not build");
    return;
  }
  TScnPlay& player = *f.player;
  player.StartFile("Main");
  player.SetTextSpeed(0);
  for (int i = 0; i < 100 && player.State() != kStatePageWait; ++i) player.Update(true);
  if (player.State() != kStatePageWait || !player.Windows().PageCursorRunning()) {
    state.SkipWithError("no page wait with its cursor");
    return;
  }
  for (auto _ : state) player.Update(true);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerPageWaitFrame);

// Baselines: a memcpy of the same scenario bytes.
void PlayerMemcpy(benchmark::State& state, const std::string& source) {
  scc::CompileOutput out = scc::Compile({{"Main.tss", source, ""}}, {});
  const std::vector<uint8_t> src = out.files.empty() ? std::vector<uint8_t>() : out.files[0].bytes;
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
void BM_PlayerSkipMemcpy(benchmark::State& state) { PlayerMemcpy(state, SkipSource()); }
void BM_PlayerPageMemcpy(benchmark::State& state) { PlayerMemcpy(state, PageSource()); }
void BM_PlayerLinesMemcpy(benchmark::State& state) { PlayerMemcpy(state, LinesSource(kLines)); }
BENCHMARK(BM_PlayerSkipMemcpy);
BENCHMARK(BM_PlayerPageMemcpy);
BENCHMARK(BM_PlayerLinesMemcpy);

}  // namespace
