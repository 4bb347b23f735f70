// TExtra: the extras screen that the title's extras page opens. Four sub-screens share one frame
// menu layout and switch among each other: the picture gallery (pages of event-picture thumbnails;
// a thumbnail opens a viewer over every seen variant of its picture), the music room (any track
// played by its number), the scene list and the ending list (earned scenes and endings replayed
// through the host).
//
// Sections: showing the sub-screens and the menus' handlers (extras.cpp); pointer and keys
// (extras_input.cpp).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screens/task.h"

namespace tessel {

class ScreenHost;
class TMenuMan;

// The sub-screens, as Start's mode numbers them.
enum ExtrasScreen : int {
  kExtrasGallery = 0,
  kExtrasMusic = 1,
  kExtrasScenes = 2,
  kExtrasEndings = 3,
};

inline constexpr int kGalleryPages = 6;

// What outlives one visit of the extras: the sub-screen and the gallery page last shown. The host
// keeps it for the program's life and hands it to every TExtra it makes.
struct ExtrasMemory {
  int screen = kExtrasGallery;
  int gallery_page = 1;  // 1 .. kGalleryPages
};

// The pictures of thumbnail `name` in viewing order: "EV\" + name, then "EV\" + name + "_a" ..
// "_z", each only when `seen` says it has been seen.
template <typename Seen>
std::vector<std::string> GalleryPictureList(std::string_view name, Seen&& seen) {
  std::vector<std::string> list;
  const std::string base = "EV\\" + std::string(name);
  if (seen(base)) list.push_back(base);
  for (char c = 'a'; c <= 'z'; ++c) {
    std::string variant = base + "_" + c;
    if (seen(variant)) list.push_back(std::move(variant));
  }
  return list;
}

class TExtra : public TTask {
 public:
  TExtra(ScreenHost& host, ExtrasMemory& memory);
  ~TExtra() override;

  void Start(int mode) override;
  void Resume() override;
  bool MouseMove(uint8_t shift, int32_t x, int32_t y) override;
  bool MouseDown(int button, uint8_t shift, int32_t x, int32_t y) override;
  // Arrows move the focus over both menus by where their items lie, Enter chooses, Escape cancels
  // where a right click would; in the viewer Enter, Space, Right and Down step on, Left and Up step
  // back, Escape returns to the gallery.
  bool KeyDown(int key, uint8_t shift) override;

  // State, for the host and tests.
  int Screen() const { return memory_.screen; }
  bool Viewing() const { return viewing_; }
  int Current() const { return current_; }
  const std::vector<std::string>& PictureList() const { return pictures_; }
  TMenuMan* FrameMenu() const { return frame_menu_.get(); }
  TMenuMan* PageMenu() const { return page_menu_.get(); }

 private:
  // Deletes both menus and sets the music switch back to the configuration's (every show begins so).
  void Leave();
  void ShowGallery();
  void ShowMusic();
  void ShowScenes();
  void ShowEndings();
  void ShowScreen(int screen);
  // The frame menu from "DATA\" + `file` (a missing set is logged and leaves no menu).
  void OpenFrame(std::string_view file, bool cancel_on_right_click);
  void DrawMenus();
  // Items whose name begins with `prefix` are enabled only when the key flag `flag_prefix` + name is
  // set.
  void EnableEarned(std::string_view prefix, std::string_view flag_prefix);
  void FrameCommand(int index);
  void ThumbnailCommand(int index);
  void MusicCommand(int index, const std::string& name);
  void Replay(const std::string& name);
  void BuildPictureList(const std::string& name);
  void ShowPicture();
  // The viewer's steps: to picture `index`, or back to the gallery when it lies outside the list.
  void ViewStep(int index);
  // Moves the keyboard focus over both menus in the direction of the arrow key.
  bool MoveFocus(int key);
  // Focuses the item as the pointer would; false when it takes no hits.
  bool FocusItem(TMenuMan* menu, int index);
  // Sends the frees of menus closed inside their own handlers to the host's next turn.
  void Bury(std::unique_ptr<TMenuMan> menu);

  ScreenHost& host_;
  ExtrasMemory& memory_;
  std::unique_ptr<TMenuMan> page_menu_;
  std::unique_ptr<TMenuMan> frame_menu_;
  std::vector<std::unique_ptr<TMenuMan>> dead_menus_;
  bool viewing_ = false;
  int current_ = -1;
  int viewed_item_ = -1;  // the thumbnail the viewer opened from; it has the focus again after it
  // Where the pointer was last seen over the screen: a rebuilt sub-screen focuses the item under it,
  // so that a click without a move in between still finds its item.
  int32_t pointer_x_ = -1;
  int32_t pointer_y_ = -1;
  std::vector<std::string> pictures_;
};

}  // namespace tessel
