/*
 * Keeps the installed Ui in a file-level pointer. Current falls back to one function-static
 * console Ui while none is installed.
 */
#include "platform/Platform_Ui.h"

#include "platform/Platform_ConsoleUi.h"

namespace platform {

namespace {

ConsoleUi& FallbackUi() {
  static ConsoleUi console;
  return console;
}

Ui* g_current = nullptr;

}  // namespace

Ui& Ui::Current() {
  return g_current != nullptr ? *g_current : FallbackUi();
}

Ui* Ui::Install(Ui* ui) {
  Ui* previous = g_current;
  g_current = ui;
  return previous;
}

}  // namespace platform
