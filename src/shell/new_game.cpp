// A new game: the heroine name dialog over the title, then the story from "NewGame" with the chosen
// name in the system file and in the scenario's name variables.
#include "scenario/core/scn_play.h"
#include "screens/name_dialog.h"
#include "screens/system_file.h"
#include "shell/game_flow.h"
#include "shell/main_form.h"
#include "shell/shell_texts.h"

namespace tessel {

namespace {

// Bytes of a name variable: eight flag slots from the variable's own.
constexpr size_t kNameVariableBytes = 8;

std::span<uint8_t> NameSlot(TScnPlay& player, std::string_view utf8_name) {
  uint8_t* first = player.FindFlag(texts::ToCp932(utf8_name));
  if (!first) return {};
  // The slot must lie inside the flag array with all its eight bytes.
  const uint8_t* begin = player.Variables().Flags.data();
  const size_t offset = static_cast<size_t>(first - begin);
  if (offset + kNameVariableBytes > player.Variables().Flags.size()) return {};
  return {first, kNameVariableBytes};
}

}  // namespace

std::string NameVariable(TScnPlay& player, std::string_view utf8_name) {
  const std::span<uint8_t> slot = NameSlot(player, utf8_name);
  return slot.empty() ? std::string() : ReadName(slot);
}

void StoreNameVariable(TScnPlay& player, std::string_view utf8_name, std::string_view cp932_value) {
  const std::span<uint8_t> slot = NameSlot(player, utf8_name);
  if (!slot.empty()) StoreName(slot, cp932_value);
}

bool GameFlow::NameDialogOpen() const { return awaiting_name_ && name_form_->Visible(); }

void GameFlow::StartNewGame() {
  DestroyScreen();
  EnableStoryItems();
  ClearRecollectionFlag();
  if (!name_form_) {
    name_form_ = std::make_unique<TNameForm>(Compositor(), form_.Display());
  }
  // The dialog is modal: the story starts when it closes (FinishNewGame, from the frame).
  Player().SetPaused(true);
  awaiting_name_ = true;
  name_form_->Show();
  RequestRedraw();
}

void GameFlow::FinishNewGame() {
  awaiting_name_ = false;
  if (name_form_->Visible()) name_form_->Hide();
  const std::string surname = name_form_->SurnameCp932();
  const std::string given_name = name_form_->GivenNameCp932();
  SystemFile& system = System();
  system.SetSurname(surname);
  system.SetGivenName(given_name);
  form_.SetNames(system.Surname(), system.GivenName());
  TScnPlay& player = Player();
  StoreNameVariable(player, texts::kGivenNameVariable, form_.GivenName());
  StoreNameVariable(player, texts::kSurnameVariable, form_.Surname());
  player.SetPaused(false);
  LockSystemMenus(false);
  StartScenario("NewGame");
  SetEndHook(false);
  mode_ = kModeGame;
  RequestRedraw();
}

}  // namespace tessel
