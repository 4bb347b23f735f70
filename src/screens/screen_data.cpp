// The screens' data from the archives.
#include "screens/screen_data.h"

#include "common/text.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "scenario/core/scn_play.h"

namespace tessel {

// Text that cannot be converted passes through as its UTF-8 bytes.
std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string(utf8)); }

std::unique_ptr<TMBF> LoadPictureSet(TScnPlay& player, std::string_view cp932_name) {
  for (TArcLoad* archive : {player.ResourceArchive(), player.ResourceArchive2()}) {
    // The main archive is tried first, then the second; a null archive is skipped.
    if (!archive || !archive->OpenEntry(cp932_name, false)) continue;
    auto set = std::make_unique<TMBF>();
    const platform::FileHandle handle = archive->Handle;
    const uint32_t size = archive->EntrySize;
    archive->ReleaseEntry();  // the set closes the handle
    set->Load(archive->ArchivePath, handle, size);
    return set;
  }
  // Neither archive has the entry.
  return nullptr;
}

}  // namespace tessel
