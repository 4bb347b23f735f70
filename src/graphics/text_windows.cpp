// Creation of the game's nine text windows with their frame pictures and glyph caches.
#include "common/text.h"
#include "formats/archive.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"

namespace tessel {
namespace {

// The frame picture: a resident unit, else "DATA\" + name from the archive, else the loose file.
TDIBUnit* FindFramePicture(TDIBBox& box, const std::string& name, TArcLoad* main_archive) {
  if (TDIBUnit* resident = box.FindResident(name)) return resident;
  std::string path = "DATA\\" + name;
  if (main_archive != nullptr && main_archive->OpenEntry(path, false)) {
    platform::FileHandle handle = main_archive->Handle;
    main_archive->ReleaseEntry();  // LoadResident closes the handle
    if (TDIBUnit* loaded = box.LoadResident(handle, name)) return loaded;
  }
  return box.LoadResidentFile(path);
}

}  // namespace

void CreateTextWindows(TDIBBox& box, std::string_view font_name, TArcLoad* main_archive) {
  for (const TextWindowSpec& window : kTextWindows) {
    tagTXTLAYOUT* layout = box.NewLayout();
    layout->Name = Utf8ToCp932(window.Name).value_or(window.Name);
    layout->Font.Name.assign(font_name);
    layout->Font.Height = -window.Size;
    layout->Font.Quality = window.Size < 24 ? 2 : 0;
    layout->X = window.X;
    layout->Y = window.Y;
    layout->Columns = window.Columns;
    layout->Rows = window.Rows;
    layout->CharGap = window.CharGap;
    layout->LineGap = window.LineGap;
    layout->Align = window.Align;
    layout->TextColour = 15;
    layout->ShadowColour = window.ShadowColour;
    layout->OutlineColour = window.OutlineColour;
    if (window.FramePicture != nullptr) {
      layout->Frame = FindFramePicture(box, window.FramePicture, main_archive);
      if (layout->Frame != nullptr) {
        layout->FrameX = window.FrameX;
        layout->FrameY = window.FrameY;
      }
    }
    box.ComputeLayoutRect(layout);
    box.AttachCache(layout, window.CacheCapacity);
  }
}

}  // namespace tessel
