// The history of the scenario player: a ring of the last 256 lines shown (texts, page separators,
// speakers with their voice references) and the backlog view over it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tessel {

class TScnPlay;

inline constexpr int kHistoryLines = 256;
inline constexpr size_t kHistoryLineSize = 64;
inline constexpr size_t kVoiceReferenceSize = 20;

class Backlog {
 public:
  explicit Backlog(TScnPlay& player);
  ~Backlog();

  // ---- history ring
  void AddText(std::string_view text);  // at most 63 bytes kept
  void AddPageSeparator();              // "/"
  // "%【name】" (name cut to 58 bytes), then "#" and the voice reference when one is attached.
  void AddSpeaker(std::string_view name, std::span<const uint8_t> voice);
  void Clear();
  int Count() const { return count_; }
  uint32_t WriteIndex() const { return write_index_; }
  // Line i, 0 the oldest held; none when i is outside 0..Count()-1.
  std::optional<std::span<const uint8_t, kHistoryLineSize>> Line(int i) const;
  std::span<uint8_t> Lines() { return {lines_[0].data(), sizeof(lines_)}; }
  void SetIndexes(uint32_t write_index, int count);

  // ---- view
  bool IsOpen() const { return open_; }
  void Toggle();
  void Open();
  void Close();
  // Marks the view closed without the steps of closing it (a restore).
  void ForceClosed() { open_ = false; }
  void ScrollUp();
  void ScrollDown();
  int ScrollPosition() const { return scroll_; }
  void MouseMove(int x, int y);
  void MouseDown(int button, int x, int y);
  void MouseUp(int button, int x, int y);

 private:
  void Add(std::span<const uint8_t> line);

  TScnPlay& player_;
  std::array<std::array<uint8_t, kHistoryLineSize>, kHistoryLines> lines_{};
  uint32_t write_index_ = 0;  // slots are taken modulo 256
  int count_ = 0;
  bool open_ = false;
  int scroll_ = 0;
  std::vector<uint8_t> saved_voice_;  // replay reference while the view is open
};

}  // namespace tessel
