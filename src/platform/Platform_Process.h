#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Opens `file` (a full path) with the program the desktop associates with it. False when no
// opener could be asked; what the opener then does is not reported back.
bool ShellOpen(const QString& file, const QString& parameters, const QString& folder);

// Starts `program` (a full path, or a name looked up in PATH) with `arguments`, each passed as
// it is and never through a shell, in the working folder `folder` (empty: the current one), with
// this process's environment including variables set at run time. Its input is empty; its
// output goes where this program's goes.
//
// With `wait` it returns when the program has ended, checking every 100 ms and processing the
// application's events in between, so windows keep painting. While it waits, every further call
// (from an event handled meanwhile) starts nothing and returns false. Without `wait` the program
// runs on by itself, detached from this one.
//
// False when nothing was started: the program or the folder is missing, the program cannot be
// executed, or another call is waiting.
bool RunProgram(const QString& program, const QStringList& arguments, const QString& folder,
                bool wait);
// Whether a RunProgram call is waiting, so a command can refuse quietly instead of failing.
bool WaitingForProgram();

// Lets the user change `text` in the outside program `editor`, waiting for it to end, and
// returns the edited text with CR LF after every line (the last one included). The text goes
// through a file in the temporary folder; the editor gets that file's name as its one argument
// and its own folder as working folder. Returns `text` unchanged, after telling the user, when
// the editor cannot be started, deletes the file, or returns at once without changing the file
// (an editor that hands the file to a running instance and exits). An empty or missing `editor`
// returns `text` without asking anything.
QString EditExternally(const QString& text, const QString& editor);

// The round trip under EditExternally, for any file: `content` goes into a new file with
// `suffix` in the temporary folder, the editor runs on it, and the file's new content comes
// back. Nothing comes back, after the user was told, when the file cannot be written
// (`writeFailed`), the editor cannot be started, the file is gone or unreadable afterwards
// (`readFailed`), or the editor returned at once without changing it (the file is then kept for
// the editor that may still have it open). An empty or missing `editor` gives nothing silently.
struct RExternalFileTexts {
  QString writeFailed;
  QString readFailed;
};
// `keptFile`, when given, receives the name of a file kept for an editor that returned at once.
std::optional<QByteArray> EditFileExternally(const QByteArray& content, const QString& suffix,
                                             const QString& editor, const RExternalFileTexts& texts,
                                             QString* keptFile = nullptr);

}  // namespace platform
