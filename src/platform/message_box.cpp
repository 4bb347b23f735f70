// Standard-error message box and the process default.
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

namespace {
StderrMessageBox g_stderr_box;
MessageBox* g_default = &g_stderr_box;
}  // namespace

MessageBox& DefaultMessageBox() { return *g_default; }
void SetDefaultMessageBox(MessageBox* box) { g_default = box ? box : &g_stderr_box; }

}  // namespace tessel::platform
