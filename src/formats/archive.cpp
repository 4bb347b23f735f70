// "ARCG" archive reader (TArcLoad) and writer (WriteArchive).
//
// Sections: name helpers; directory records; TArcLoad; WriteArchive.
#include "formats/archive.h"

#include <algorithm>
#include <span>

#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "common/text.h"

namespace tessel {
namespace {

constexpr uint8_t kMagic[4] = {'A', 'R', 'C', 'G'};

// Messages are kept as CP932 bytes, converted once from these literals.
std::string Cp932(const char* utf8) { return Utf8ToCp932(utf8).value_or(std::string()); }

const std::string& CaptionText() {
  static const std::string caption = Cp932("『Tessel』 Ver1.10");
  return caption;
}
const std::string& NotFoundText() {
  static const std::string text = Cp932("ファイルが見つかりません:");
  return text;
}
const std::string& CannotOpenText() {
  static const std::string text = Cp932("ファイルが開けません:");
  return text;
}

}  // namespace

// ---- name helpers

std::pair<std::string_view, std::string_view> SplitEntryName(std::string_view name) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsCp932LeadByte(c)) {
      ++i;  // the trail byte is part of this character
    } else if (c == '\\') {
      last = i;
    }
  }
  if (last == std::string_view::npos) return {std::string_view(), name};
  return {name.substr(0, last), name.substr(last + 1)};
}

// ---- directory records

namespace {

// A folder or file record: L, name and its zero byte, then two 32-bit fields.
struct DirRecord {
  std::string_view name;
  uint32_t value;  // table offset (folder) or data offset (file)
  uint32_t count;  // file count (folder) or data size (file)
  size_t next;     // position of the following record
};

// Reads the record at `pos`; empty when it does not lie wholly inside the block or its name has no
// zero byte inside its own field.
std::optional<DirRecord> ReadRecord(std::span<const uint8_t> block, size_t pos) {
  ByteReader r(block);
  if (!r.Seek(pos)) return std::nullopt;
  uint8_t length = r.ReadU8();
  if (length < 2) return std::nullopt;  // no room for the name's zero byte
  auto field = r.ReadBytes(length - 1u);
  DirRecord rec;
  rec.value = r.ReadU32LE();
  rec.count = r.ReadU32LE();
  if (!r.ok()) return std::nullopt;
  auto zero = std::find(field.begin(), field.end(), uint8_t{0});
  if (zero == field.end()) return std::nullopt;
  rec.name = std::string_view(reinterpret_cast<const char*>(field.data()), static_cast<size_t>(zero - field.begin()));
  rec.next = r.position();
  return rec;
}

uint32_t HeaderU32(const uint8_t* header, size_t pos) { return ByteReader(header, kArchiveHeaderSize).PeekLE(pos, 4); }

}  // namespace

// ---- TArcLoad

TArcLoad::TArcLoad(platform::MessageBox* messages) : messages_(messages) {}

TArcLoad::~TArcLoad() = default;

bool TArcLoad::OpenArchive(const std::string& path) {
  if (!platform::FileExists(path)) return false;
  ArchivePath = path;
  // Until this open succeeds the object finds nothing.
  Directory.clear();
  std::fill(std::begin(Header), std::end(Header), uint8_t{0});
  archive_size_ = 0;

  platform::ScopedHandle file(platform::OpenRead(path));
  if (file.get() == platform::kInvalidHandle) return false;
  int64_t file_size = platform::FileSize(file.get());
  uint8_t header[kArchiveHeaderSize];
  if (file_size < 0 || platform::ReadBytes(file.get(), header, sizeof header) != static_cast<long>(sizeof header))
    return false;
  if (!std::equal(std::begin(kMagic), std::end(kMagic), header) || HeaderU32(header, 4) != kArchiveVersion)
    return false;
  uint64_t dir_offset = HeaderU32(header, 8);
  uint64_t dir_size = HeaderU32(header, 12);
  // The directory must lie inside the file; this also bounds the allocation by the file's size.
  if (dir_offset > static_cast<uint64_t>(file_size) || dir_size > static_cast<uint64_t>(file_size) - dir_offset)
    return false;
  std::vector<uint8_t> directory(dir_size);
  if (!platform::SeekTo(file.get(), static_cast<int64_t>(dir_offset))) return false;
  if (dir_size > 0 &&
      platform::ReadBytes(file.get(), directory.data(), directory.size()) != static_cast<long>(dir_size))
    return false;
  std::copy(std::begin(header), std::end(header), Header);
  Directory = std::move(directory);
  archive_size_ = static_cast<uint64_t>(file_size);
  return true;
}

std::optional<TArcLoad::Found> TArcLoad::Lookup(std::string_view name) const {
  auto [folder, file] = SplitEntryName(name);
  // Longer parts cannot name an entry (they would not fit the 128-byte name buffers).
  if (folder.size() > kArchiveMaxNamePart || file.size() > kArchiveMaxNamePart) return std::nullopt;
  std::span<const uint8_t> block(Directory);
  uint32_t dir_offset = HeaderU32(Header, 8);
  unsigned folder_count = ByteReader(Header, kArchiveHeaderSize).PeekLE(16, 2);

  size_t pos = 0;
  for (unsigned f = 0; f < folder_count; ++f) {
    auto rec = ReadRecord(block, pos);
    if (!rec) return std::nullopt;
    if (Cp932EqualIgnoreAsciiCase(rec->name, folder)) {
      // The first matching folder decides; its table must start inside the block.
      if (rec->value < dir_offset || rec->value - dir_offset > block.size()) return std::nullopt;
      size_t entry_pos = rec->value - dir_offset;
      // Each record is at least 10 bytes and a record outside the block ends the walk, so a lying
      // count cannot make this loop long.
      for (uint32_t i = 0; i < rec->count; ++i) {
        auto entry = ReadRecord(block, entry_pos);
        if (!entry) return std::nullopt;
        if (Cp932EqualIgnoreAsciiCase(entry->name, file)) return Found{entry->value, entry->count, static_cast<int>(i)};
        entry_pos = entry->next;
      }
      return std::nullopt;
    }
    pos = rec->next;
  }
  return std::nullopt;
}

void TArcLoad::Report(std::string_view message, std::string_view name) const {
  std::string text(message);
  text.append(name);
  if (messages_) messages_->ShowMessage(CaptionText(), text);
}

bool TArcLoad::OpenEntry(std::string_view name, bool report) {
  RequestedName.assign(name);
  auto found = Lookup(name);
  if (!found) {
    if (report) Report(NotFoundText(), RequestedName);
    return false;
  }
  platform::ScopedHandle file(platform::OpenRead(ArchivePath));
  // An entry whose data does not lie inside the archive cannot be opened: consumers size their
  // buffers by EntrySize and must be able to read that many bytes.
  bool inside = static_cast<uint64_t>(found->Offset) + found->Size <= archive_size_;
  if (file.get() == platform::kInvalidHandle || !inside || !platform::SeekTo(file.get(), found->Offset)) {
    if (report) Report(CannotOpenText(), RequestedName);
    return false;
  }
  Handle = file.release();
  EntryOffset = found->Offset;
  EntrySize = found->Size;
  EntryIndex = found->Index;
  return true;
}

int TArcLoad::FindEntryIndex(std::string_view name) { return OpenEntry(name, false) ? EntryIndex : -1; }

long TArcLoad::Read(void* buffer, size_t count) { return platform::ReadBytes(Handle, buffer, count); }

void TArcLoad::CloseEntry() {
  if (Handle != platform::kInvalidHandle) platform::Close(Handle);
  Handle = platform::kInvalidHandle;
}

void TArcLoad::ReleaseEntry() {
  EntrySize = 0;
  EntryOffset = 0;
  Handle = platform::kInvalidHandle;
}

std::optional<std::vector<ArchiveListing>> TArcLoad::ListEntries() const {
  std::span<const uint8_t> block(Directory);
  uint32_t dir_offset = HeaderU32(Header, 8);
  unsigned folder_count = ByteReader(Header, kArchiveHeaderSize).PeekLE(16, 2);
  std::vector<ArchiveListing> out;
  size_t pos = 0;
  for (unsigned f = 0; f < folder_count; ++f) {
    auto rec = ReadRecord(block, pos);
    if (!rec) return std::nullopt;
    if (rec->value < dir_offset || rec->value - dir_offset > block.size()) return std::nullopt;
    size_t entry_pos = rec->value - dir_offset;
    for (uint32_t i = 0; i < rec->count; ++i) {
      auto entry = ReadRecord(block, entry_pos);
      if (!entry) return std::nullopt;
      ArchiveListing item;
      if (!rec->name.empty()) item.Name.append(rec->name).push_back('\\');
      item.Name.append(entry->name);
      item.Offset = entry->value;
      item.Size = entry->count;
      item.Index = static_cast<int>(i);
      out.push_back(std::move(item));
      entry_pos = entry->next;
    }
    pos = rec->next;
  }
  return out;
}

// ---- WriteArchive

std::vector<uint8_t> WriteArchive(const std::vector<ArchiveEntry>& entries) {
  struct Folder {
    std::string_view name;
    std::vector<size_t> files;  // indices into `entries`
  };
  std::vector<Folder> folders;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i].Name;
    if (name.find('\0') != std::string::npos) return {};
    const auto parts = SplitEntryName(name);
    const std::string_view folder = parts.first;
    if (folder.size() > kArchiveMaxNamePart || parts.second.size() > kArchiveMaxNamePart) return {};
    auto it = std::find_if(folders.begin(), folders.end(),
                           [&](const Folder& f) { return Cp932EqualIgnoreAsciiCase(f.name, folder); });
    if (it == folders.end()) {
      folders.push_back(Folder{folder, {}});
      it = folders.end() - 1;
    }
    it->files.push_back(i);
  }
  if (folders.size() > 0xFFFF) return {};

  // Layout: header, directory (folder records, then each folder's file table), entry data.
  const uint64_t dir_offset = kArchiveHeaderSize;
  uint64_t folder_bytes = 0;
  for (const Folder& f : folders) folder_bytes += f.name.size() + 2 + 8;
  std::vector<uint64_t> table_offsets;
  uint64_t dir_size = folder_bytes;
  for (const Folder& f : folders) {
    table_offsets.push_back(dir_offset + dir_size);
    for (size_t e : f.files) dir_size += SplitEntryName(entries[e].Name).second.size() + 2 + 8;
  }
  std::vector<uint64_t> data_offsets(entries.size());
  uint64_t end = dir_offset + dir_size;
  for (const Folder& f : folders) {
    for (size_t e : f.files) {
      data_offsets[e] = end;
      end += entries[e].Data.size();
    }
  }
  if (end > 0xFFFFFFFFull) return {};

  ByteWriter w;
  w.WriteBytes(std::span<const uint8_t>(kMagic));
  w.WriteU32LE(kArchiveVersion);
  w.WriteU32LE(static_cast<uint32_t>(dir_offset));
  w.WriteU32LE(static_cast<uint32_t>(dir_size));
  w.WriteU16LE(static_cast<uint16_t>(folders.size()));
  w.WriteZeros(kArchiveHeaderSize - w.size());
  for (size_t f = 0; f < folders.size(); ++f) {
    w.WriteU8(static_cast<uint8_t>(folders[f].name.size() + 2));
    w.WriteCString(folders[f].name);
    w.WriteU32LE(static_cast<uint32_t>(table_offsets[f]));
    w.WriteU32LE(static_cast<uint32_t>(folders[f].files.size()));
  }
  for (const Folder& f : folders) {
    for (size_t e : f.files) {
      std::string_view file = SplitEntryName(entries[e].Name).second;
      w.WriteU8(static_cast<uint8_t>(file.size() + 2));
      w.WriteCString(file);
      w.WriteU32LE(static_cast<uint32_t>(data_offsets[e]));
      w.WriteU32LE(static_cast<uint32_t>(entries[e].Data.size()));
    }
  }
  for (const Folder& f : folders)
    for (size_t e : f.files) w.WriteBytes(entries[e].Data);
  return std::move(w.bytes());
}

}  // namespace tessel
