// Steps of the configuration screen for the shell tests (see config_steps.h).
#include "config_steps.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/text.h"
#include "flow_steps.h"
#include "formats/archive.h"
#include "formats/picture_set.h"
#include "menuman/menu_man.h"
#include "platform/file_io.h"
#include "screens/config_screen.h"

namespace tessel::test {

namespace fs = std::filesystem;

// Succeeds only when the click at the fixed title point leaves the form in configuration mode, so
// any title screen where that point misses the item returns false.
bool OpenConfigFromTitle(ShellFixture& shell) {
  ClickAt(shell, at::kTitleConfig);
  return shell.form->Mode() == kModeConfig;
}

// The order matters: the second point lies on the system menu, which the first click on the
// window's system button must have opened.
bool OpenConfigFromSystemMenu(ShellFixture& shell) {
  ClickAt(shell, at::kWinSystem);
  ClickAt(shell, at::kSysConfig);
  return shell.form->Mode() == kModeConfig;
}

// Null both while no configuration object exists and when it has no menu, so callers must check
// before use.
TMenuMan* ConfigMenu(ShellFixture& shell) {
  TConfig* config = shell.form->Flow().Config();
  return config ? config->Menu() : nullptr;
}

Point PartCentre(ShellFixture& shell, std::string_view item) {
  TMenuMan* menu = ConfigMenu(shell);
  // The item is looked up by name on the open screen's menu, so a closed screen gives no item.
  const tagMENUITEM* found = menu ? menu->Item(menu->FindItem(item)) : nullptr;
  // A missing menu, item or N records a non-fatal failure and returns the origin, so the test goes
  // on and a later click lands at (0, 0).
  if (!found || !found->N) {
    ADD_FAILURE() << "no part " << item;
    return {0, 0};
  }
  // Integer halving, e.g. PosX 100 and Width 81 give 140.
  return {found->N->PosX + found->N->Width / 2, found->N->PosY + found->N->Height / 2};
}

void ClickPart(ShellFixture& shell, std::string_view item) { ClickAt(shell, PartCentre(shell, item)); }

// Walks every index in menu order, so the names come back in the order the items are listed.
std::vector<std::string> CheckedParts(const TMenuMan& menu) {
  std::vector<std::string> checked;
  for (int i = 0; i < menu.ItemCount(); ++i) {
    if (menu.GetChecked(i)) checked.push_back(menu.GetItemName(i));
  }
  return checked;
}

// Returns false on the first step that fails; the archive is then not written.
bool InstallConfigSetWithout(ShellFixture& shell, const std::function<bool(std::string_view)>& drop) {
  const fs::path built = fs::path(TESSEL_BINARY_DIR) / "game" / "data" / "tessel.arc";
  TArcLoad archive;
  if (!archive.OpenArchive(built.string())) return false;
  const std::optional<std::vector<ArchiveListing>> listing = archive.ListEntries();
  // Entries are cut from this whole-file image at each listing's offset and size.
  const std::vector<uint8_t> bytes = ReadFile(built);
  if (!listing || bytes.empty()) return false;
  // Archive entry names are compared in CP932, so the UTF-8 set name is converted first.
  const std::string set_name = Utf8ToCp932("DATA\\コンフィグ.mbf").value_or("");
  std::vector<ArchiveEntry> entries;
  for (const ArchiveListing& entry : *listing) {
    std::vector<uint8_t> data(bytes.begin() + entry.Offset, bytes.begin() + entry.Offset + entry.Size);
    if (entry.Name == set_name) {
      // The set read back and written again with the kept parts only.
      const fs::path whole = shell.folder.path() / "config.mbf";
      std::ofstream(whole, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
      TMBF set;
      if (!set.Load(whole.string(), platform::OpenRead(whole.string()))) return false;
      std::vector<PictureSetEntry> parts;
      for (int i = 0; i < set.PartCount(); ++i) {
        // Dropped parts are skipped, while later parts keep their own names and loaded pictures.
        if (drop(set.Parts[static_cast<size_t>(i)].Name)) continue;
        PictureSetEntry part;
        part.Name = set.Parts[static_cast<size_t>(i)].Name;
        part.Unit = set.Part(i);
        if (!part.Unit) return false;
        parts.push_back(std::move(part));
      }
      // The set is rewritten from the kept parts only, with no base picture passed.
      data = WritePictureSet(std::nullopt, parts);
      if (data.empty()) return false;
    }
    // Every other entry keeps its bytes and its place in the archive.
    entries.push_back(ArchiveEntry{entry.Name, std::move(data)});
  }
  const std::vector<uint8_t> rebuilt = WriteArchive(entries);
  std::ofstream out(shell.install_folder / "tessel.arc", std::ios::binary);
  out.write(reinterpret_cast<const char*>(rebuilt.data()), static_cast<std::streamsize>(rebuilt.size()));
  // Success needs both a non-empty image and a stream that took every byte.
  return !rebuilt.empty() && out.good();
}

}  // namespace tessel::test
