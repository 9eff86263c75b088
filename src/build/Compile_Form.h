#pragma once

#include "build/Exe_Writer.h"

#include <QString>

#include <functional>

namespace platform {
struct Preferences;
}

namespace build {

// The test run, the debug run and the stand-alone executable, free of widgets: the main window
// hands in the project, the preferences and the calls that hide and show its windows.
class TCompileForm {
 public:
  struct Hooks {
    // Hides the main window and the game information window while the game runs.
    std::function<void()> hideWindows;
    // Shows the main window again (the game information window stays hidden).
    std::function<void()> showMainWindow;
  };

  TCompileForm(RGameSource game, const platform::Preferences& prefs, Hooks hooks = {});

  // A test run (`_type` 0, the only target): writes the game beside the temporary folder's
  // other files, starts it, and with HideWait waits for it with the windows hidden and deletes
  // it afterwards. `_filename` is the project's file, possibly empty. False when the game was
  // not written or not started.
  bool Run(int _type, const QString& _filename, bool _debug);
  // Asks where the stand-alone executable goes ("File name for stand alone game") and writes it
  // there. Returns the chosen name whether or not the writing succeeded; empty on cancel.
  QString SaveOutput(int _type, const QString& _filename);

  // Where the test executable of a project goes: its name without folder, or "game", with the
  // extension ".exe", in `folder`.
  static QString TestExecutableName(const QString& projectFile, const QString& folder);
  // Where test executables go: the temporary folder, or a private folder (0700) in the user's
  // cache folder, removed at exit, when the temporary one does not allow running programs
  // (mounted noexec). `allowsPrograms` is for tests.
  static QString RunFolder(const std::function<bool(const QString&)>& allowsPrograms = {});

 private:
  RGameSource m_game;
  const platform::Preferences& m_prefs;
  Hooks m_hooks;
};

}  // namespace build
