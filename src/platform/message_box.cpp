// Standard-error message box for runs without a display.
#include "platform/message_box.h"

#include <cstdio>

#include "common/text.h"

namespace tessel::platform {

void StderrMessageBox::ShowMessage(std::string_view caption, std::string_view text) {
  std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8Lossy(caption).c_str(), Cp932ToUtf8Lossy(text).c_str());
}

bool StderrMessageBox::AskOkCancel(std::string_view caption, std::string_view text, bool default_ok) {
  ShowMessage(caption, text);
  return default_ok;
}

}  // namespace tessel::platform
