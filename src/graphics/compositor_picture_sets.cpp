// TDIBBox registry of picture sets.
#include <algorithm>

#include "formats/picture_set.h"
#include "graphics/compositor.h"

namespace tessel {

TMBF* TDIBBox::LoadPictureSet(std::string_view archive_path, platform::FileHandle handle, uint32_t size,
                              std::string_view name) {
  RegistryPtr<TMBF> set(new TMBF(), [](TMBF* s) { delete s; });
  // A set that cannot be read stays empty (no parts) but is registered all the same.
  // Bounded by the entry: a set inside an archive never reads the entries that follow it.
  set->Load(std::string(archive_path), handle, size);
  set->Name = FileNamePart(name);
  PictureSets.push_back(std::move(set));
  return PictureSets.back().get();
}

TMBF* TDIBBox::FindPictureSet(std::string_view name) {
  for (auto& set : PictureSets)
    if (set->Name == name) return set.get();
  return nullptr;
}

void TDIBBox::FreePictureSet(TMBF* set) {
  if (!set) return;
  auto it = std::find_if(PictureSets.begin(), PictureSets.end(), [set](const auto& s) { return s.get() == set; });
  if (it != PictureSets.end()) PictureSets.erase(it);
}

}  // namespace tessel
