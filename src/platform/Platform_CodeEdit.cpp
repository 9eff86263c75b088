/*
 * Holds the installed editor in a function-local static; EditCode forwards each request to it, or
 * returns empty while none is installed.
 */
#include "platform/Platform_CodeEdit.h"

namespace platform {

namespace {

TCodeEditor& Installed() {
  static TCodeEditor editor;
  return editor;
}

}  // namespace

void SetCodeEditor(TCodeEditor editor) {
  Installed() = std::move(editor);
}

std::optional<RCodeResult> EditCode(const RCodeRequest& request) {
  if (!Installed()) {
    return std::nullopt;
  }
  return Installed()(request);
}

}  // namespace platform
