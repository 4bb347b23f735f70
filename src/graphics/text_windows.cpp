// Creation of the game's eight text windows with their frame pictures and glyph caches.
#include "common/text.h"
#include "graphics/archive.h"
#include "graphics/compositor.h"
#include "graphics/text_layout.h"

namespace tessel {
namespace {

// The frame picture: a resident unit, else "DATA\" + name from the archive, else the loose file.
TDIBUnit* FindFramePicture(TDIBBox& box, const std::string& name, TArcLoad* mainArchive) {
  if (TDIBUnit* resident = box.FindResident(name)) return resident;
  std::string path = "DATA\\" + name;
  if (mainArchive != nullptr && mainArchive->OpenEntry(path, false)) {
    platform::FileHandle handle = mainArchive->Handle;
    mainArchive->ReleaseEntry();  // LoadResident closes the handle
    if (TDIBUnit* loaded = box.LoadResident(handle, name)) return loaded;
  }
  return box.LoadResidentFile(path);
}

}  // namespace

void CreateTextWindows(TDIBBox& box, std::string_view fontName, TArcLoad* mainArchive) {
  for (const TextWindowSpec& entry_def : kTextWindows) {
    tagTXTLAYOUT* layout = box.NewLayout();
    layout->Name = Utf8ToCp932(entry_def.Name).value_or(entry_def.Name);
    layout->Font.Name.assign(fontName);
    layout->Font.Height = -entry_def.Size;
    layout->Font.Quality = entry_def.Size < 24 ? 2 : 0;
    layout->X = entry_def.X;
    layout->Y = entry_def.Y;
    layout->Columns = entry_def.Columns;
    layout->Rows = entry_def.Rows;
    layout->CharGap = entry_def.CharGap;
    layout->LineGap = entry_def.LineGap;
    layout->Align = entry_def.Align;
    layout->TextColour = 15;
    layout->ShadowColour = entry_def.ShadowColour;
    layout->OutlineColour = entry_def.OutlineColour;
    if (entry_def.FramePicture != nullptr) {
      layout->Frame = FindFramePicture(box, entry_def.FramePicture, mainArchive);
      if (layout->Frame != nullptr) {
        layout->FrameX = entry_def.FrameX;
        layout->FrameY = entry_def.FrameY;
      }
    }
    box.ComputeLayoutRect(layout);
    box.AttachCache(layout, entry_def.CacheCapacity);
  }
}

}  // namespace tessel
