#pragma once

#include <QString>

namespace platform {

// The folder the program's read-only data is found in ("lib/", "extensions/", "rundata",
// "fnames", help pages...), ending in '/'. It is the executable's folder, except when the
// executable is installed as <prefix>/bin/... with <prefix>/share/vorzel beside it.
QString ProgramFolder();
// Points ProgramFolder() somewhere else; an empty folder goes back to the real one. For tests.
void SetProgramFolder(const QString& folder);

// The user's own data of the program (installed extension packages, libraries): the
// application data folder of "Vorzel" (~/.local/share/Vorzel/ by default), ending in '/', the
// same for every program of ours whatever its own name.
QString UserDataFolder();

// Where logs go when the program's folder cannot take them: $XDG_STATE_HOME/vorzel/, by default
// ~/.local/state/vorzel/. It may not exist yet.
QString StateFolder();

// Where a file dialog proposes `name`: in the remembered `folder` while it exists, else the name
// alone (the dialog then starts in the user's files).
QString InRememberedFolder(const QString& folder, const QString& name);

// The folder of the running executable itself, ending in '/'.
QString ExecutableFolder();

// Where the user's own files are: the folder of the open project, or the home folder while the
// project has no file (or its folder is gone). File dialogs start there when no folder of their
// own is remembered. The main window sets the project's file.
QString UserFilesFolder();
void SetProjectFile(const QString& fileName);

}  // namespace platform
