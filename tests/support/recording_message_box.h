// A message box for tests, benchmarks and fuzzers: it shows nothing and keeps what it was given.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"

namespace tessel::platform {

// Keeps every message (CP932 text as given) for tests to read; answers with `answer`.
class RecordingMessageBox : public MessageBox {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override { messages.emplace_back(text); }
  bool AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) override {
    messages.emplace_back(text);
    return answer;
  }
  std::vector<std::string> messages;
  bool answer = true;
};

}  // namespace tessel::platform
