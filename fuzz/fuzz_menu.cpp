// Fuzzes the menu manager over an odd picture set: the input is the menu's set; the menu is given
// slider ranges, then pointed at, clicked, dragged, steered by keys and drawn on a small screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/compositor.h"
#include "menuman/menu_man.h"
#include "platform/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessel;
  int fd = platform::OpenMemoryFile({data, size});
  if (fd < 0) return 0;
  // Lazy parts reopen the set's file by path; a second descriptor keeps the memory file alive.
  int keep = ::dup(fd);
  std::string path = "/proc/self/fd/" + std::to_string(keep);
  {
    TDIBBox box;
    box.CreateScreen(64, 48);
    TMenuMan menu(box);
    menu.OnCommand = [](int) {};
    menu.Load(path, fd, static_cast<uint32_t>(size));
    for (int i = 0; i < menu.ItemCount(); ++i) {
      menu.SetMaximum(i, 7 + i);
      menu.SetMinimum(i, i % 3);
      menu.SetValue(i, i);
    }
    menu.Draw();
    for (int y = -4; y < 52; y += 5) {
      for (int x = -4; x < 68; x += 5) {
        if (menu.OnMouseMove(0, x, y)) menu.MouseDown(0, 0, x, y);
      }
    }
    menu.OnMouseMove(0, 200, -50);
    menu.MouseUp();
    for (int key : {40, 40, 38, 13}) menu.KeyDown(key);
    menu.DrawPartToBase(menu.PartCount() > 0 ? "x" : "");
    menu.Draw();
  }
  if (keep >= 0) ::close(keep);
  return 0;
}
