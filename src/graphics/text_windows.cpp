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
  for (const TextWindowSpec& spec : kTextWindows) {
    tagTXTLAYOUT* layout = box.NewLayout();
    layout->Name = Utf8ToCp932(spec.Name).value_or(spec.Name);
    layout->Font.Name.assign(fontName);
    layout->Font.Height = -spec.Size;
    layout->Font.Quality = spec.Size < 24 ? 2 : 0;
    layout->X = spec.X;
    layout->Y = spec.Y;
    layout->Columns = spec.Columns;
    layout->Rows = spec.Rows;
    layout->CharGap = spec.CharGap;
    layout->LineGap = spec.LineGap;
    layout->Align = spec.Align;
    layout->TextColour = 15;
    layout->ShadowColour = spec.ShadowColour;
    layout->OutlineColour = spec.OutlineColour;
    if (spec.FramePicture != nullptr) {
      layout->Frame = FindFramePicture(box, spec.FramePicture, mainArchive);
      if (layout->Frame != nullptr) {
        layout->FrameX = spec.FrameX;
        layout->FrameY = spec.FrameY;
      }
    }
    box.ComputeLayoutRect(layout);
    box.AttachCache(layout, spec.CacheCapacity);
  }
}

}  // namespace tessel
