/*
 * Opens, pages and runs the save/load screen. Open loads the main menu (an empty one when its file
 * is missing), wires its handlers, marks the mode tab, copies the screen into background_, and
 * picks the page of the newest manual save. ShowPage replaces the page menu, draws the background,
 * redraws each row with DrawSlot and clears the selection. SelectRow, MainCommand and RowCommand
 * route into ShowPage or Execute. Closed menus are buried in closed_menus_ rather than freed,
 * because Close can run inside the main menu's own OnCommand (through "back"); ReleaseClosed frees
 * them after the event.
 */
#include "screens/save_panel.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "scenario/core/scn_play.h"
#include "screens/save_slots.h"
#include "screens/screen_data.h"
#include "screens/screen_host.h"
#include "screens/screen_texts.h"

namespace tessel {

namespace {

constexpr std::string_view kMainMenu = "Data\\セーブ・ロード.mbf";
constexpr std::string_view kPageMenuFolder = "Data\\";
// Pages 0..9: "ファイルP1.mbf" .. "ファイルP9.mbf", then "ファイルPA.mbf".
constexpr std::string_view kPageMenuStem = "ファイルP";
constexpr std::string_view kPageLetters = "123456789A";
constexpr int kLastPage = kSavePages - 1;

// Expects page 0..9, as every caller keeps it: page 9 takes the letter 'A', giving
// "Data\ファイルPA.mbf", then converted to CP932.
std::string PageMenuName(int page) {
  return Cp932(std::string(kPageMenuFolder) + std::string(kPageMenuStem) + kPageLetters[static_cast<size_t>(page)] +
               ".mbf");
}

// A blank 24-bit picture.
std::unique_ptr<TDIBUnit> Picture(int32_t width, int32_t height) {
  auto unit = std::make_unique<TDIBUnit>();
  unit->CreateBlank(width, height, 24);
  return unit;
}

}  // namespace

TSavePanel::TSavePanel(ScreenHost& host) : host_(host), save_folder_(host.SaveFolder()) {}

TSavePanel::~TSavePanel() = default;

int TSavePanel::ItemIndex(const char* name) const { return main_menu_ ? main_menu_->FindItem(name) : -1; }

// Keeps the menu alive until ReleaseClosed; a null menu is ignored.
void TSavePanel::Bury(std::unique_ptr<TMenuMan> menu) {
  if (menu) closed_menus_.push_back(std::move(menu));
}

void TSavePanel::ReleaseClosed() { closed_menus_.clear(); }

void TSavePanel::Open(bool save) {
  TScnPlay& player = host_.Player();
  TDIBBox& box = host_.Compositor();
  if (!main_menu_) {
    main_menu_ = OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(), Cp932(kMainMenu));
    // Without its picture set the panel still opens: Escape and the right button leave it.
    if (!main_menu_) {
      host_.ReportMissing(Cp932(kMainMenu));
      main_menu_ = std::make_unique<TMenuMan>(box);
    }
  }
  main_menu_->OnCommand = [this](int index) { MainCommand(index); };
  main_menu_->OnSound = host_.MenuSound();
  // Newest slot 7 opens page (7 - 1) / 4 = 1 with row (7 - 1) % 4 = 2 selected; 0 means no manual
  // save, so page 0 opens with no selection.
  newest_slot_ = NewestManualSlot(save_folder_);
  const char* mode_tab = save ? "save" : "load";
  main_menu_->DrawPart(mode_tab);
  main_menu_->SetEnabled(ItemIndex(save ? "load" : "save"), false);
  main_menu_->SetToggle(ItemIndex(mode_tab), true);
  main_menu_->SetChecked(ItemIndex(mode_tab), true);
  save_mode_ = save;
  main_menu_->SetEnabled(ItemIndex("action"), false);
  // The screen as it is now, with the heading, is what every page is drawn over.
  thumbnail_ = Picture(kThumbnailWidth, kThumbnailHeight);
  // Without a screen the background is a blank 800x600 picture and nothing is copied into it.
  background_ = Picture(box.Screen ? box.Screen->Width : 800, box.Screen ? box.Screen->Height : 600);
  if (box.Screen) box.CopyAll(background_.get(), box.Screen.get());
  main_menu_->OnDraw = [](TMenuMan&) {};
  selected_row_ = -1;
  // DrawSlot fills these flags again for each row that ShowPage draws.
  row_empty_ = {};
  if (newest_slot_ <= 0) {
    page_ = 0;
    ShowPage();
  } else {
    page_ = (newest_slot_ - 1) / kSlotsPerPage;
    ShowPage();
    SelectRow((newest_slot_ - 1) % kSlotsPerPage);
  }
  open_ = true;
}

void TSavePanel::Close() {
  Bury(std::move(main_menu_));
  Bury(std::move(page_menu_));
  thumbnail_.reset();
  background_.reset();
  open_ = false;
}

void TSavePanel::Leave() {
  Close();
  host_.CloseSaveLoad();
}

void TSavePanel::ShowPage() {
  TScnPlay& player = host_.Player();
  TDIBBox& box = host_.Compositor();
  // The old page menu is buried, not freed, like every closed menu.
  Bury(std::move(page_menu_));
  page_menu_ = OpenMenuFromArchives(box, player.ResourceArchive(), player.ResourceArchive2(), PageMenuName(page_));
  if (page_menu_) {
    // Rows do not light up under the pointer and make no sound; only the selected row shows.
    page_menu_->auto_redraw = false;
    page_menu_->OnCommand = [this](int row) { RowCommand(row); };
  } else {
    host_.ReportMissing(PageMenuName(page_));
  }
  // Restoring the snapshot first wipes the previous page's rows before the new ones are drawn.
  box.Draw(nullptr, background_.get(), 0, 0);
  main_menu_->Select(page_, true);
  // In load mode this enables the save tab again (a click on it does nothing).
  main_menu_->SetEnabled(ItemIndex("save"), !(save_mode_ && page_ == kLastPage));
  // Rows are drawn into the page menu's pictures before the menu itself is drawn, so the drawn
  // menu shows the slots' contents.
  for (int row = 0; row < kSlotsPerPage; ++row) DrawSlot(row);
  selected_row_ = -1;
  main_menu_->SetEnabled(ItemIndex("action"), false);
  main_menu_->Draw();
  if (page_menu_) page_menu_->Draw();
  host_.RequestRedraw();
}

void TSavePanel::ChangePage(int page) {
  // Wraps both ways: page -1 becomes 9 and page 10 becomes 0.
  page_ = (page + kSavePages) % kSavePages;
  ShowPage();
}

void TSavePanel::SelectRow(int row) {
  if (!page_menu_) return;
  if (selected_row_ >= 0) page_menu_->SetChecked(selected_row_, false);
  selected_row_ = row;
  page_menu_->SetChecked(row, true);
  // In save mode any row can be written; in load mode the action needs a row with a save in it.
  main_menu_->SetEnabled(ItemIndex("action"), save_mode_ || !RowEmpty(row));
  host_.Compositor().Draw(nullptr, background_.get(), 0, 0);
  page_menu_->Draw();
  main_menu_->Draw();
  host_.RequestRedraw();
}

void TSavePanel::MainCommand(int index) {
  const std::string name = main_menu_->GetItemName(index);
  if (name == "action") {
    Execute();
  } else if (name == "back") {
    Leave();
  } else if (name.size() == 3 && name[0] == 'P') {
    // P01 .. P10
    const int page = std::atoi(name.c_str() + 1) - 1;
    if (page >= 0 && page < kSavePages) {
      page_ = page;
      ShowPage();
    }
  }
}

void TSavePanel::RowCommand(int row) {
  if (row < 0 || row >= kSlotsPerPage) return;
  for (int other = 0; other < kSlotsPerPage; ++other) {
    // Only one row stays checked.
    if (other != row) page_menu_->SetChecked(other, false);
  }
  page_menu_->SetChecked(row, true);
  SelectRow(row);
}

void TSavePanel::Execute() {
  if (selected_row_ < 0) return;
  // Page 1, row 2 gives slot 1 * 4 + 2 + 1 = 7.
  const int slot = Slot(selected_row_);
  const std::filesystem::path path = SlotFilePath(save_folder_, slot);
  if (save_mode_) {
    // The quick save and the automatic saves are shown, never written from here.
    if (slot > kLastManualSlot) return;
    // A failed save is reported, but the system file is still written and the page redrawn, so the
    // rows match the files as they are now.
    if (!host_.Player().SaveState(path.string())) host_.Notify(texts::kSaveFailed);
    host_.SaveSystemFile();
    ShowPage();
    return;
  }
  // An empty row in load mode does nothing.
  if (RowEmpty(selected_row_)) return;
  // A file the game refuses leaves the game, and this screen, as they were (the host tells why).
  if (host_.LoadGame(path)) Close();
}

}  // namespace tessel
