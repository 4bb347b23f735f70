// TDIBBox's registry of picture sets: loading a set from an open handle, lookup by exact name, and
// release.
#include <algorithm>

#include "graphics/compositor.h"
#include "graphics/picture_set.h"

namespace tessel {
namespace {

void DeletePictureSet(TMBF* set) { delete set; }

}  // namespace

TMBF* TDIBBox::LoadPictureSet(std::string_view archivePath, platform::FileHandle handle, std::string_view name) {
  RegistryPtr<TMBF> set(new TMBF, &DeletePictureSet);
  // The set closes the handle on every path; a damaged set is kept with what could be read.
  set->Load(std::string(archivePath), handle);
  set->Name = FileNamePart(name);
  PictureSets.push_back(std::move(set));
  return PictureSets.back().get();
}

TMBF* TDIBBox::FindPictureSet(std::string_view name) {
  for (const auto& set : PictureSets) {
    if (set->Name == name) return set.get();
  }
  return nullptr;
}

void TDIBBox::FreePictureSet(TMBF* set) {
  std::erase_if(PictureSets, [set](const RegistryPtr<TMBF>& entry) { return entry.get() == set; });
}

}  // namespace tessel
