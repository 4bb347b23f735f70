// GameFlow: the moves between the screens (title, story, panels, dialogs, replays) and everything
// they own: the current screen object, the window menu and the system menu, the yes/no dialog, the
// menu stack, the heroine name dialog and the modes to return to. It is the screens' host; the main
// window keeps the window, the frames, presenting and input routing and asks the flow who takes an
// event.
//
// Sections: moves between screens (game_flow.cpp); the two permanent menus (system_menus.cpp); the
// yes/no dialogs and the menu stack (flow_dialogs.cpp); the player's hooks (player_hooks.cpp); the
// new game and its name dialog (new_game.cpp); the receivers of input (flow_input.cpp); the
// configuration screen's opening and closing (config_flow.cpp).
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screens/extras.h"
#include "screens/screen_host.h"

namespace tessel {

class TConfig;
class TMainForm;
class TMenuMan;
class TNameForm;
class TNotice;
class TSavePanel;
class TScore;
class TStatus;
class TTask;
class TDIBUnit;

// An entry of the menu stack; the stack owns the menu.
struct tagMenuMan {
  std::string name;
  std::unique_ptr<TMenuMan> menu;
};

// Ordinals of the window menu's items.
inline constexpr int kWinQuickLoad = 0;
inline constexpr int kWinQuickSave = 1;
inline constexpr int kWinSystemMenu = 2;
inline constexpr int kWinSkip = 3;
inline constexpr int kWinAuto = 4;
inline constexpr int kWinBacklog = 5;
inline constexpr int kWinVoice = 6;

// Ordinals of the system menu's items.
inline constexpr int kSysTitle = 0;
inline constexpr int kSysLoad = 1;
inline constexpr int kSysSave = 2;
inline constexpr int kSysQuit = 3;
inline constexpr int kSysConfig = 4;
inline constexpr int kSysClose = 5;

// The quick-save slot and the automatic-save slots, in the save folder.
inline constexpr std::string_view kQuickSaveFile = "TSL_36.Sav";
inline constexpr int kFirstAutoSaveSlot = 37;
inline constexpr int kLastAutoSaveSlot = 40;

// The automatic save's slot: the first of 37..40 whose file is missing, else the one with the
// oldest file date (the lower number on equal dates).
int ChooseAutoSaveSlot(const std::filesystem::path& save_folder);

// The heroine's name variables of the scenario ("$Flg.fname00", "$Flg.lname00"; UTF-8 names, CP932
// values): an 8-byte slot of the flags each, read and written with the system file's name store.
std::string NameVariable(TScnPlay& player, std::string_view utf8_name);
void StoreNameVariable(TScnPlay& player, std::string_view utf8_name, std::string_view cp932_value);

class GameFlow : public ScreenHost {
 public:
  explicit GameFlow(TMainForm& form);
  ~GameFlow() override;
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;

  // ---- ScreenHost
  ShellMode Mode() const override { return mode_; }
  TScnPlay& Player() override;
  TDIBBox& Compositor() override;
  SystemFile& System() override;
  const std::filesystem::path& SaveFolder() const override;
  bool SaveSystemFile() override;
  std::function<void(int)> MenuSound() override;
  void RequestRedraw() override;
  void ShowWaitCursor() override;
  void ShowArrowCursor() override;
  void Notify(std::string_view utf8_text) override;
  void ReportMissing(std::string_view cp932_name) override;
  bool FullScreen() const override;
  void SetFullScreen(bool on) override;
  void StartNewGame() override;
  void StartDream() override;
  bool LoadGame(const std::filesystem::path& path) override;
  void ReturnToTitle() override { GoTitle(); }
  void OpenExtras(int page) override;
  void StartRecollection(const std::string& name, int page) override;
  void OpenSaveLoad(bool save) override;
  void CloseSaveLoad() override;
  void EnterKeyMenu() override;
  void LeaveKeyMenu() override;
  void OpenConfig() override;
  void CloseConfig() override;
  void OpenDialog(std::string_view file, int kind, bool dims) override;
  void ApplyMusicSwitch() override;
  TMenuMan* PushMenu(const std::string& name, std::unique_ptr<TMenuMan> menu) override;
  bool PopMenu(const std::string& name) override;

  // ---- the main window's side
  void SetMode(ShellMode mode) { mode_ = mode; }
  // Start-up: the window menu and the system menu (after the archives are open) and the hooks.
  void CreateSystemMenus();
  void InstallHooks();
  // The first frame, the end of the story, the back-to-title dialog.
  void GoTitle();
  // Starts `name` as the story (a new game without the name dialog); false when it is missing.
  bool StartStory(std::string_view name);
  void ScenarioEnded();
  void RecollectionEnded();
  // The end of the story or of a replay, reported by the player during its update, handled now.
  void AfterPlayerUpdate();
  bool SystemCommand(std::string_view name);
  // The frame's own work of the screens: the title's animation, the name dialog's caret.
  void Frame(uint32_t elapsed_ms);

  // ---- the key menu and the point overlay (key_flow.cpp)
  // Start-up: the point overlay, attached to the player's variables (after the archives).
  void AttachOverlays();
  // After the player's update: the point overlay follows the story.
  void StatusFrame(uint32_t elapsed_ms);
  // Before the player presents: the emblems drawn again where the story drew over them.
  void LayStatusOverlay();
  // A key in key-menu mode: the arrows move the focus, Enter on the offered final entry starts it;
  // Escape, and Enter elsewhere, close the key menu; other keys do nothing.
  void KeyMenuKey(int key);
  TScore* KeyMenu() const { return key_menu_.get(); }
  TStatus* Status() const { return status_.get(); }
  // The notice over the game, laid over the picture around each present.
  TNotice* Notice() const { return notice_.get(); }
  void LayNotice();
  void LiftNotice();
  // Destroys every screen and menu before the player goes (the end of the program).
  void Release();
  // Frees the menus and screens closed by their own handlers, once those handlers have returned
  // (after each event and frame).
  void ReleaseClosed();

  // ---- the two permanent menus (system_menus.cpp)
  void OpenSysMenu();
  void CloseSysMenu(bool restore);
  void WinMenuClick(int ordinal);
  void SysMenuClick(int ordinal);
  void QuickSave();
  void QuickLoad();
  TMenuMan* WinMenu() const { return win_menu_.get(); }
  TMenuMan* SysMenu() const { return sys_menu_.get(); }
  bool SysMenuOpen() const;
  // Shows the window menu where the story shows its message window, with the hover at the pointer.
  void ShowWinMenuAtPointer();
  // Whether the wheel or the backlog key opens the backlog now, as the window menu's item would.
  bool WinMenuAllowsBacklog() const;

  // ---- dialogs (flow_dialogs.cpp)
  void DialogClick(int ordinal);
  void CloseDialog();
  TMenuMan* Dialog() const { return dialog_menu_.get(); }
  bool NameDialogOpen() const;
  TNameForm* NameDialog() const { return name_form_.get(); }

  // ---- receivers of input (flow_input.cpp), in the order the main window asks them
  // A modal screen (yes/no dialog, name dialog) takes every key; true when one is open.
  bool ModalKeyDown(int key, uint8_t shift);
  bool ModalMouseDown(int button, uint8_t shift, int x, int y);
  bool ModalMouseMove(uint8_t shift, int x, int y);
  bool ModalMouseUp(int button, int x, int y);
  bool ModalText(std::string_view utf8, bool editing, int cursor);
  TTask* Screen() const { return screen_.get(); }
  // The save/load panel, once it was first opened; it takes input only while open.
  TSavePanel* SavePanel() const { return save_panel_.get(); }
  // The configuration screen, once it was first opened; it takes keys only while open.
  TConfig* Config() const { return config_.get(); }
  // Menu stack, system menu, window menu: presses and moves as the main window's chain offers them.
  bool MenuStackMouseDown(int button, uint8_t shift, int x, int y);
  bool MenuStackMouseMove(uint8_t shift, int x, int y);
  // Keys beyond the mouse: the screens' and menus' focus keys and the story's menu keys.
  bool KeyDown(int key, uint8_t shift);

 private:
  TMainForm& form_;
  ShellMode mode_ = kModeNone;
  ShellMode previous_mode_ = kModeNone;
  ShellMode dialog_return_mode_ = kModeNone;
  std::unique_ptr<TTask> screen_;
  std::unique_ptr<TSavePanel> save_panel_;
  std::unique_ptr<TConfig> config_;
  std::vector<tagMenuMan> menu_stack_;
  std::unique_ptr<TMenuMan> win_menu_;
  std::unique_ptr<TMenuMan> sys_menu_;
  std::unique_ptr<TDIBUnit> sys_menu_picture_;
  std::unique_ptr<TDIBUnit> sys_menu_backdrop_;
  bool sys_menu_pause_state_ = false;
  std::unique_ptr<TMenuMan> dialog_menu_;
  int dialog_kind_ = 0;
  bool dialog_dims_ = false;
  bool dialog_pause_state_ = false;
  bool win_menu_withdrawn_ = false;
  int recollection_page_ = 0;
  // The extras' sub-screen and gallery page, kept from one visit to the next.
  ExtrasMemory extras_memory_;
  std::unique_ptr<TNameForm> name_form_;
  std::unique_ptr<TNotice> notice_;
  bool awaiting_name_ = false;
  enum class PendingEnd { kNone, kStory, kRecollection };
  PendingEnd pending_end_ = PendingEnd::kNone;  // a new game waits for the name dialog's answer
  std::unique_ptr<TDIBUnit> dialog_backdrop_;
  std::vector<std::unique_ptr<TMenuMan>> dead_menus_;
  std::vector<std::unique_ptr<TTask>> dead_tasks_;
  std::unique_ptr<TScore> key_menu_;  // made on first use, kept
  std::unique_ptr<TStatus> status_;   // made at start-up, kept

  // new_game.cpp
  void FinishNewGame();
  // The steps a new game and the dream share before their scenario starts.
  void PrepareNewStory();
  void StartScenario(std::string_view name);
  bool StartPlayerFile(std::string_view name);
  void SetEndHook(bool recollection);
  void ClearEndHook();
  void ClearRecollectionFlag();
  // Window menu and system menu enabled as in the story: quick save and save on, quick load when the
  // quick save exists.
  void EnableStoryItems();
  void LockSystemMenus(bool flag);
  std::filesystem::path QuickSavePath() const;
  bool IsMainWindow() const;
  bool MessageWindowShown() const;
  void CopyScreenTo(TDIBUnit* unit);
  void Bury(std::unique_ptr<TMenuMan> menu);
  // The current screen goes (freed by ReleaseClosed, as it may be running its own handler).
  void DestroyScreen();
};

}  // namespace tessel
