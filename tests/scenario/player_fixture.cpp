// Scenario player test fixture: archive building, frames on a fake clock, recorded hooks.
#include "player_fixture.h"

#include <unistd.h>

#include <fstream>

#include "toolkit/scenario_compiler.h"

namespace tessel::test {

// Tries the rows of `keyword` in table order: each gets its default fields, then the named values;
// the first row that has every given name is encoded and returned.
std::vector<uint8_t> Record(std::string_view keyword, std::vector<FieldInit> fields) {
  for (const CommandSpec* row : FindCommandsByName(keyword)) {
    DecodedRecord rec = MakeRecord(*row);
    bool fits = true;
    for (const FieldInit& f : fields) {
      FieldValue* v = rec.Find(f.name);
      // A name this row lacks means another row of the same keyword is meant, so the loop moves
      // on.
      if (!v) {
        fits = false;
        break;
      }
      if (f.is_text) {
        v->text = f.text;
      } else {
        v->number = f.number;
      }
    }
    if (!fits) continue;
    EncodeResult out = EncodeRecord(rec);
    // An encoding error is recorded as a failure, but the bytes are still returned so the test can
    // go on.
    EXPECT_TRUE(out.ok()) << keyword << ": " << RecordErrorText(out.error) << " " << out.field;
    return out.bytes;
  }
  // Reached when the keyword has no rows or none has all the names; the empty result adds nothing
  // when joined.
  ADD_FAILURE() << "no row " << keyword << " with these fields";
  return {};
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

PlayerTest::PlayerTest() {
  static int counter = 0;
  // The process id and a per-process counter give each fixture its own directory, even across
  // parallel test processes.
  dir_ = std::filesystem::temp_directory_path() /
         ("tessel_player_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(dir_);
  player = std::make_unique<TScnPlay>(clock, messages);
  player->hooks.End = [this](int) { ++end_calls; };
  player->hooks.Proceed = [this](TScnPlay&) { ++proceed_calls; };
  player->hooks.WaitBegan = [this](TScnPlay&, int) { ++wait_calls; };
  player->hooks.FileLoaded = [this](std::string_view f) { loaded_files.emplace_back(f); };
}

PlayerTest::~PlayerTest() {
  // The player owns the attached archives, so it goes first; the error_code makes a failed removal
  // silent.
  player.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void PlayerTest::Open() {
  std::vector<scc::SourceFile> sources;
  for (const auto& [name, text] : sources_) sources.push_back({name + ".tss", text, ""});
  // Targets are not checked: tests jump to missing files and labels on purpose.
  scc::CompileOutput out = scc::Compile(sources, {.check_targets = false, .strict = false, .check_other_files = false});
  std::string diagnostics;
  for (const scc::Diagnostic& d : out.diagnostics) diagnostics += d.ToString() + "\n";
  ASSERT_TRUE(out.ok) << diagnostics;
  // Raw record files join the compiled ones after compiling, so they are never checked by the
  // compiler.
  for (const auto& [name, bytes] : files_) out.files.push_back({name, bytes});
  std::vector<uint8_t> image = scc::BuildArchive(out);
  ASSERT_FALSE(image.empty());
  const std::string path = (dir_ / "tessel.scb").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  auto archive = std::make_unique<TArcLoad>(&messages);
  ASSERT_TRUE(archive->OpenArchive(path));
  std::unique_ptr<TArcLoad> pictures;
  // With no picture added, `pictures` stays null and the player gets no picture archive.
  if (!pictures_.empty()) {
    std::vector<ArchiveEntry> pics;
    for (const auto& [name, bytes] : pictures_) pics.push_back(ArchiveEntry{name, bytes});
    const std::string bmx = (dir_ / "tessel.BMX").string();
    std::vector<uint8_t> bmx_image = WriteArchive(pics);
    ASSERT_FALSE(bmx_image.empty());
    std::ofstream(bmx, std::ios::binary).write(reinterpret_cast<const char*>(bmx_image.data()), bmx_image.size());
    pictures = std::make_unique<TArcLoad>(&messages);
    ASSERT_TRUE(pictures->OpenArchive(bmx));
  }
  player->AttachArchives(std::move(archive), nullptr, nullptr, std::move(pictures));
  player->LoadTables();
}

bool PlayerTest::Start(const std::string& file) { return player->StartFile(file); }

void PlayerTest::Frame() {
  // The fake clock and the player's elapsed time both move 33 ms, so the two stay in step.
  clock.Advance(33);
  player->SetElapsed(33);
  player->Update(true);
}

void PlayerTest::Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

}  // namespace tessel::test
