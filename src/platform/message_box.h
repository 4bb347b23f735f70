// Modal messages shown to the player. Texts are CP932 bytes, as the engine keeps them; each
// implementation converts for its output. The program uses an SDL message box, headless runs
// write to standard error, tests record what was shown (support/recording_message_box.h).
#pragma once
#include <string>
#include <string_view>

namespace tessel::platform {

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // A message with one OK button.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;
  // A question with OK and Cancel; true for OK. Without a display the default answer is taken.
  virtual bool AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) = 0;
};

// Writes messages to standard error as UTF-8 and takes the default answer.
class StderrMessageBox : public MessageBox {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override;
  bool AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) override;
};

}  // namespace tessel::platform
