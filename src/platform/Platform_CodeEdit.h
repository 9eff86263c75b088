#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

// What an editor asks when the user edits a piece of code or text of a resource: instance and
// room creation code, code actions, text arguments.
struct RCodeRequest {
  // The window's title.
  QString caption;
  QString text;
  // Code is coloured and checked; text is neither.
  bool code = true;
  // Whether the window offers "Applies to", starting from `who`: self (-1), other (-2) or an
  // object's index.
  bool appliesTo = false;
  int who = -1;
};

struct RCodeResult {
  QString text;
  int who = -1;
};

// The one way editors edit code. The main window installs the editor (the program's code
// window, or the user's outside editor when the preferences say so); tests install their own.
// Empty when the user cancels or keeps nothing, or when no editor is installed.
using TCodeEditor = std::function<std::optional<RCodeResult>(const RCodeRequest&)>;
void SetCodeEditor(TCodeEditor editor);
std::optional<RCodeResult> EditCode(const RCodeRequest& request);

}  // namespace platform
