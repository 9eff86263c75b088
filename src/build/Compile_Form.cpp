/*
 * Runs a game for testing and writes stand-alone executables, both through WriteGameExecutable. A
 * test run picks a folder where programs may run and writes the executable there. It starts the
 * executable with the project's folder as the working folder. With HideWait it hides the windows,
 * waits, deletes the file and shows the main window again. SaveOutput asks for a file name,
 * remembers the last one, and writes a non-debug executable there.
 */
#include "build/Compile_Form.h"

#include "platform/Platform_Preferences.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_TempFolder.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/statvfs.h>
#include <unistd.h>

namespace build {

namespace {

// Empty until RunFolder first makes the private folder. Every call shares it, so the folder is
// made at most once per process and removed once.
QString g_privateRunFolder;

bool FolderAllowsPrograms(const QString& folder) {
  struct statvfs info {};
  // When statvfs fails, the folder is taken as allowing programs; otherwise only the noexec mount
  // flag counts.
  return statvfs(QFile::encodeName(folder).constData(), &info) != 0 ||
         (info.f_flag & ST_NOEXEC) == 0;
}

void RemovePrivateRunFolder() {
  if (!g_privateRunFolder.isEmpty()) {
    // The name is cleared afterwards, so a second call does nothing.
    platform::DeleteFolderTree(g_privateRunFolder, QFileInfo(g_privateRunFolder).absolutePath());
    g_privateRunFolder.clear();
  }
}

QString WithExeExtension(const QString& fileName) {
  return platform::ChangeFileExt(fileName, QStringLiteral(".exe"));
}

}  // namespace

TCompileForm::TCompileForm(RGameSource game, const platform::Preferences& prefs, Hooks hooks)
    : m_game(std::move(game)), m_prefs(prefs), m_hooks(std::move(hooks)) {}

QString TCompileForm::TestExecutableName(const QString& projectFile, const QString& folder) {
  // An empty project file name gives "game", and so game.exe in `folder`.
  const QString name =
      projectFile.isEmpty() ? QStringLiteral("game") : QFileInfo(projectFile).fileName();
  return QDir(folder).filePath(WithExeExtension(name));
}

QString TCompileForm::RunFolder(const std::function<bool(const QString&)>& allowsPrograms) {
  const QString temporary = platform::TempFolder();
  if (allowsPrograms ? allowsPrograms(temporary) : FolderAllowsPrograms(temporary)) {
    return temporary;
  }
  if (g_privateRunFolder.isEmpty()) {
    // The folder's name carries the process id, so two running instances do not share it.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/vorzel");
    const QString folder =
        cache + QStringLiteral("/run_%1").arg(QCoreApplication::applicationPid());
    // If the folder cannot be made or limited to its owner, the temporary folder is used anyway.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ExeUser)) {
      return temporary;
    }
    g_privateRunFolder = folder;
    // Registered only when the folder is first made, so Qt removes it once, when the application
    // object is destroyed.
    qAddPostRoutine(RemovePrivateRunFolder);
  }
  return g_privateRunFolder;
}

bool TCompileForm::Run(int /*_type*/, const QString& _filename, bool _debug) {
  QString exe = TestExecutableName(_filename, RunFolder());
  // When an earlier executable of that name cannot be deleted, a fresh temporary name in the same
  // folder is used instead.
  if (QFileInfo::exists(exe) && !QFile::remove(exe)) {
    exe = QDir(QFileInfo(exe).path())
              .filePath(QFileInfo(platform::TempFileName(QStringLiteral(".exe"))).fileName());
  }
  if (!WriteGameExecutable(exe, _debug, true, m_game)) {
    return false;
  }
  const QString exeFolder = QFileInfo(exe).absolutePath();
  const QString workingFolder =
      _filename.isEmpty() ? exeFolder : QFileInfo(_filename).absolutePath();
  const bool wait = m_prefs.HideWait;
  if (wait && m_hooks.hideWindows) {
    m_hooks.hideWindows();
  }
  // Set in this process's environment just before the start: "1" for a debug run, "0" otherwise.
  qputenv("BNLOG_TRACE", _debug ? "1" : "0");
  const bool started = platform::RunProgram(exe, {}, workingFolder, wait);
  if (!started) {
    platform::Ui::Current().Message(QStringLiteral("Failed to run the game."),
                                    platform::Ui::MessageKind::Error);
  }
  // The trace file is opened only for a debug run that did start, and only with ShowDebugTrace.
  if (started && _debug && m_prefs.ShowDebugTrace) {
    platform::ShellOpen(QDir(exeFolder).filePath(QStringLiteral("Trace.log")), {}, exeFolder);
  }
  // Only a waited run deletes its executable and shows the main window; without waiting, the file
  // stays in the run folder.
  if (wait) {
    QFile::remove(exe);
    if (m_hooks.showMainWindow) {
      m_hooks.showMainWindow();
    }
  }
  return started;
}

QString TCompileForm::SaveOutput(int /*_type*/, const QString& _filename) {
  // Kept across calls and offered when the project has no file name.
  static QString s_lastName;
  const QString proposed = _filename.isEmpty() ? s_lastName : WithExeExtension(_filename);
  const std::optional<QString> chosen =
      platform::Ui::Current().SaveFileName(QStringLiteral("File name for stand alone game"),
                                           QStringLiteral("Executables (*.exe)"), proposed);
  if (!chosen || chosen->isEmpty()) {
    return {};
  }
  QString fileName = *chosen;
  // A name without an extension gets ".exe"; a name with another extension keeps it.
  if (QFileInfo(fileName).suffix().isEmpty()) {
    fileName += QStringLiteral(".exe");
  }
  s_lastName = fileName;
  // WriteGameExecutable reports its own failure, and the chosen name is returned either way.
  WriteGameExecutable(fileName, false, false, m_game);
  return fileName;
}

}  // namespace build
