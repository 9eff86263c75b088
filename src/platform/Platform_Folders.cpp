/*
 * Works out the program's folders: user data and state folders from the XDG locations, the
 * executable's folder from /proc/self/exe, and the program folder from that. Two file-scope
 * strings hold what others set: an override of ProgramFolder for tests, and the open project's
 * file for UserFilesFolder. Every folder returned ends in '/'.
 */
#include "platform/Platform_Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString g_override;
QString g_projectFile;

QString WithSeparator(const QString& folder) {
  // Adds '/' only when it is missing, so "a/b" and "a/b/" both give "a/b/".
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString UserDataFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Never the root folder, whatever the environment says.
  if (base.isEmpty()) {
    base = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return base + QStringLiteral("/Vorzel/");
}

QString StateFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // Relative values are invalid by the XDG rules and are ignored like unset ones.
  if (!QDir::isAbsolutePath(base)) {
    base = QDir::homePath() + QStringLiteral("/.local/state");
  }
  return base + QStringLiteral("/vorzel/");
}

QString ExecutableFolder() {
  // /proc/self/exe answers before (and without) a QCoreApplication.
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  // symLinkTarget resolves the link to the real executable's path, and absolutePath then drops the
  // file name.
  return WithSeparator(QFileInfo(exe.symLinkTarget()).absolutePath());
}

QString ProgramFolder() {
  if (!g_override.isEmpty()) {
    return g_override;
  }
  const QString exeFolder = ExecutableFolder();
  const QDir exeDir(exeFolder);
  // For /usr/bin/vorzel the folder's name is "bin", so /usr/bin/../share/vorzel is tried and
  // cleaned to /usr/share/vorzel/. Without that folder, the executable's own folder is kept.
  if (exeDir.dirName() == QStringLiteral("bin")) {
    const QString installed = exeDir.absoluteFilePath(QStringLiteral("../share/vorzel"));
    if (QFileInfo(installed).isDir()) {
      return WithSeparator(QDir::cleanPath(installed));
    }
  }
  return exeFolder;
}

void SetProgramFolder(const QString& folder) {
  // Stored with its separator so that ProgramFolder can return it unchanged.
  g_override = folder.isEmpty() ? QString() : WithSeparator(folder);
}

QString UserFilesFolder() {
  if (!g_projectFile.isEmpty()) {
    const QString folder = QFileInfo(g_projectFile).absolutePath();
    // Checked on every call, so a project folder removed after SetProjectFile falls back to home.
    if (QFileInfo(folder).isDir()) {
      return WithSeparator(folder);
    }
  }
  return WithSeparator(QDir::homePath());
}

void SetProjectFile(const QString& fileName) {
  g_projectFile = fileName;
}

QString InRememberedFolder(const QString& folder, const QString& name) {
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    return QDir(folder).filePath(name);
  }
  return name;
}

}  // namespace platform
