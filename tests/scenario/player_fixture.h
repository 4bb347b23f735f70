// Test fixture for the scenario player: builds a scenario archive from record files, opens it like
// the shell does, and runs the player frame by frame on a fake clock with recorded hooks.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/archive.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scenario/core/scn_play.h"
#include "scenario/records/command_table.h"
#include "support/recording_message_box.h"

namespace tessel::test {

// One record from the command table by keyword, with named fields set (numbers or texts); the row
// chosen is the first of that keyword whose fields include every name given.
struct FieldInit {
  std::string name;
  int64_t number = 0;
  std::string text;
  bool is_text = false;
  FieldInit(std::string n, int64_t v) : name(std::move(n)), number(v) {}
  FieldInit(std::string n, const char* t) : name(std::move(n)), text(t), is_text(true) {}
  FieldInit(std::string n, std::string t) : name(std::move(n)), text(std::move(t)), is_text(true) {}
};
std::vector<uint8_t> Record(std::string_view keyword, std::vector<FieldInit> fields = {});
// Concatenates records into one file.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> records);

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest();
  ~PlayerTest() override;

  // Adds a scenario file (entry name CP932) to the archive built by Open.
  void AddFile(const std::string& entry, std::vector<uint8_t> bytes) { files_[entry] = std::move(bytes); }
  // Adds a scenario source (UTF-8, the scenario language) compiled by Open into entry `name`.
  void AddSource(const std::string& name, const std::string& text) { sources_.push_back({name, text}); }
  // Adds an entry to the picture archive (made only when an entry was added).
  void AddPicture(const std::string& entry, std::vector<uint8_t> bytes) { pictures_[entry] = std::move(bytes); }
  // Writes the archives, opens them and hands them to the player.
  void Open();
  bool Start(const std::string& file);
  // Runs one frame: the clock moves 33 ms, then Update(true).
  void Frame();
  void Frames(int n);
  void Click(int button = 0) { player->MouseDown(button, 0, 400, 300); }

  platform::FakeClock clock;
  platform::RecordingMessageBox messages;
  std::unique_ptr<TScnPlay> player;
  int end_calls = 0;
  int proceed_calls = 0;
  int wait_calls = 0;
  std::vector<std::string> loaded_files;

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
  std::vector<std::pair<std::string, std::string>> sources_;
  std::map<std::string, std::vector<uint8_t>> pictures_;
  std::filesystem::path dir_;
};

}  // namespace tessel::test
