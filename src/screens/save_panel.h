// TSavePanel: the save/load screen. Ten pages of four slot rows over the screen as it was when the
// panel opened; each row shows the slot's thumbnail, date, title line and summary lines. In save
// mode the chosen manual slot (1..35) is written, in load mode the chosen slot is loaded through the
// host. One panel lives for the program's life and is opened and closed as the reader comes and
// goes.
//
// Sections: opening, closing and pages (save_panel.cpp); drawing a slot into a row
// (save_panel_rows.cpp); input (save_panel_input.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tessel {

class ScreenHost;
class TDIBUnit;
class TMenuMan;

// Where a row's pictures receive the slot's thumbnail.
inline constexpr int32_t kRowThumbnailX = 70;
inline constexpr int32_t kRowThumbnailY = 15;

class TSavePanel {
 public:
  // The save folder is the host's.
  explicit TSavePanel(ScreenHost& host);
  ~TSavePanel();
  TSavePanel(const TSavePanel&) = delete;
  TSavePanel& operator=(const TSavePanel&) = delete;

  // Opens in save mode (true) or load mode, on the page of the newest manual save with its row
  // selected, or on the first page with no selection.
  void Open(bool save);
  // Deletes the menus and pictures; the panel stays for the next Open. The host is not told.
  void Close();
  bool IsOpen() const { return open_; }

  // Input while open; each returns whether it used the event (always false while closed).
  bool MouseMove(uint8_t shift, int32_t x, int32_t y);
  bool MouseDown(int button, uint8_t shift, int32_t x, int32_t y);
  // Up/Down (pad 8/2) rows, Left/Right (pad 4/6) pages, wrapping; Enter (pad 0) runs the action when
  // it is enabled; Escape (pad 9) closes.
  bool KeyDown(int key);
  bool DoubleClick();
  // Frees the menus that closed inside their own handlers (after each event).
  void ReleaseClosed();

  // State, for the shell and tests.
  bool SaveMode() const { return save_mode_; }
  int Page() const { return page_; }
  int SelectedRow() const { return selected_row_; }
  bool RowEmpty(int row) const { return row_empty_[static_cast<size_t>(row & 3)]; }
  int NewestSlot() const { return newest_slot_; }
  TMenuMan* MainMenu() const { return main_menu_.get(); }
  TMenuMan* PageMenu() const { return page_menu_.get(); }

 private:
  void MainCommand(int index);
  void RowCommand(int row);
  void ShowPage();
  void SelectRow(int row);
  void Execute();
  // Close, then the host's return from this screen.
  void Leave();
  void ChangePage(int page);
  // Draws the slot of `row` on this page into the row's normal and focus pictures
  // (save_panel_rows.cpp).
  void DrawSlot(int row);
  void Bury(std::unique_ptr<TMenuMan> menu);
  int Slot(int row) const { return page_ * 4 + row + 1; }
  int ItemIndex(const char* name) const;

  ScreenHost& host_;
  std::unique_ptr<TDIBUnit> thumbnail_;
  std::unique_ptr<TMenuMan> main_menu_;
  std::unique_ptr<TMenuMan> page_menu_;
  bool open_ = false;
  bool save_mode_ = false;
  int newest_slot_ = 0;
  std::filesystem::path save_folder_;
  int32_t last_x_ = 0;
  int32_t last_y_ = 0;
  int page_ = 0;
  int selected_row_ = -1;
  std::array<bool, 4> row_empty_{};
  std::unique_ptr<TDIBUnit> background_;
  std::vector<std::unique_ptr<TMenuMan>> closed_menus_;
};

}  // namespace tessel
