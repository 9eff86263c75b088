#include "platform/Platform_TempFolder.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_DateTime.h"
#include "platform/Support_Random.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

const QLatin1String kFolderPrefix("vz_ttt_");
constexpr int kLargestNumber = 99999;
// Anyone can take names in a shared root such as /tmp; after this many taken names in a row the
// root counts as unusable instead of being searched for ever.
constexpr int kFolderAttempts = 1000;
constexpr int kOldFoldersBeforeAsking = 15;

QString g_root;
QString g_folder;
bool g_created = false;

int g_signalPipe[2] = {-1, -1};
int g_terminationCode = 0;

bool EntryExists(const QString& path) {
  struct stat status;
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

bool MakeFolderUnder(const QString& root) {
  if (root.isEmpty()) {
    g_root = root;
    return false;
  }
  const QDir rootDir(QDir(root).absolutePath());
  g_root = rootDir.path();
  if (!rootDir.mkpath(QStringLiteral("."))) {
    return false;
  }
  for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
    g_folder = rootDir.filePath(kFolderPrefix + QString::number(RandomInt(0, kLargestNumber)));
    if (::mkdir(QFile::encodeName(g_folder).constData(), 0700) == 0) {
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}

QString WantedRoot() {
  const QString programFolder = ProgramFolder();
  QFile tempdir(programFolder + QStringLiteral("tempdir.txt"));
  if (tempdir.exists()) {
    // An unreadable or empty file names no usable root, and the fallbacks take over.
    if (!tempdir.open(QIODevice::ReadOnly)) {
      return {};
    }
    const QString line = QFile::decodeName(tempdir.readLine().trimmed());
    return line.isEmpty() ? QString() : QDir(programFolder).absoluteFilePath(line);
  }
  for (const char* variable : {"TMPDIR", "temp", "tmp"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) {
      return value;
    }
  }
  return QLatin1String(P_tmpdir);
}

// Canonical and ending in '/', so that "/tmp/ab/" does not pass for lying inside "/tmp/a/".
QString CanonicalWithSeparator(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty() || canonical.endsWith(QLatin1Char('/'))) {
    return canonical;
  }
  return canonical + QLatin1Char('/');
}

// Empties the folder open as `folderFd` (taking over the descriptor). Everything is reached
// relative to descriptors that were opened without following links, so neither a planted link
// nor a folder swapped for a link while this runs can lead outside the tree.
void DeleteEntries(int folderFd) {
  DIR* dir = ::fdopendir(folderFd);
  if (dir == nullptr) {
    ::close(folderFd);
    return;
  }
  // Read to the end before deleting: readdir need not be consistent once entries go.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int fd = ::dirfd(dir);
  for (const std::string& name : names) {
    const int childFd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (childFd >= 0) {
      DeleteEntries(childFd);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
  ::closedir(dir);
}

void OnTerminationSignal(int signal) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds an end that is on its way.
  [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
  errno = savedErrno;
}

void EndEventLoopOnSignal() {
  // exit() is forgotten when no event loop runs, so a signal that comes during start-up stays
  // in the pipe until QCoreApplication::exec() has begun.
  if (QThread::currentThread()->loopLevel() == 0) {
    return;
  }
  unsigned char signal = 0;
  if (::read(g_signalPipe[0], &signal, 1) == 1) {
    g_terminationCode = 128 + signal;
    QCoreApplication::exit(g_terminationCode);
  }
}

}  // namespace

QStringList TempFolderRoots() {
  return {WantedRoot(), QLatin1String(P_tmpdir),
          QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
}

bool CreateTempFolder(const QStringList& roots) {
  g_root.clear();
  g_folder.clear();
  g_created = false;
  for (const QString& root : roots) {
    if (MakeFolderUnder(root)) {
      g_created = true;
      return true;
    }
  }
  Ui::Current().Message(
      QStringLiteral("Failed to create temp dir. This can cause serious problems with testing the "
                     "games and with sounds, etc."),
      Ui::MessageKind::Warning);
  return false;
}

bool CreateTempFolder() {
  return CreateTempFolder(TempFolderRoots());
}

void RemoveTempFolder() {
  if (!g_created) {
    return;
  }
  DeleteFolderTree(g_folder, g_folder);
  g_created = EntryExists(g_folder);
}

bool RemoveTempFolderAtExit() {
  static bool called = false;
  static bool caught = false;
  QCoreApplication* app = QCoreApplication::instance();
  if (called || app == nullptr) {
    return caught;
  }
  called = true;
  QObject::connect(app, &QCoreApplication::aboutToQuit, app, &RemoveTempFolder);
  if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return false;
  }
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, &EndEventLoopOnSignal);

  struct sigaction action = {};
  action.sa_handler = &OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the next signal of the kind takes its default course, ending a program that
  // is stuck and never reads the pipe.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  caught = true;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    caught = ::sigaction(signal, &action, nullptr) == 0 && caught;
  }
  return caught;
}

int TerminationRequested() {
  return g_terminationCode;
}

QString TempFolder() {
  return g_folder;
}

QString TempRoot() {
  return g_root;
}

QString TempFileName(const QString& extension) {
  const QDir folder(g_folder);
  QString name;
  do {
    name = folder.filePath(QLatin1Char('a') + QString::number(RandomInt(0, kLargestNumber)) +
                           extension);
  } while (EntryExists(name));
  return name;
}

void DeleteFolderTree(const QString& folder, const QString& allowedPrefix) {
  const QString prefix = CanonicalWithSeparator(allowedPrefix);
  if (allowedPrefix.isEmpty() || prefix.isEmpty() || prefix == QStringLiteral("/")) {
    return;
  }
  struct stat status;
  if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return;
  }
  const QString canonical = CanonicalWithSeparator(folder);
  if (canonical.isEmpty() || !canonical.startsWith(prefix)) {
    return;
  }
  const QByteArray path = QFile::encodeName(canonical.chopped(1));
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  DeleteEntries(fd);
  ::rmdir(path.constData());
}

void RemoveOldTempFolders() {
  DIR* dir = ::opendir(QFile::encodeName(g_root).constData());
  if (dir == nullptr) {
    return;
  }
  const QDateTime now = QDateTimeFromDateTime(Now());
  const qint64 cutoff = QDateTime(now.date().addDays(-8), QTime(0, 0)).toMSecsSinceEpoch();
  const QDir root(g_root);
  QStringList old;
  while (const dirent* entry = ::readdir(dir)) {
    const QString name = QFile::decodeName(entry->d_name);
    struct stat status;
    if (!name.startsWith(kFolderPrefix) ||
        ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    const qint64 stamp =
        qint64{status.st_mtim.tv_sec} * 1000 + qint64{status.st_mtim.tv_nsec} / 1000000;
    const QString path = root.filePath(name);
    // This run's own folder is in use whatever its stamp says.
    if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && stamp < cutoff &&
        path != g_folder) {
      old << path;
    }
  }
  ::closedir(dir);

  if (old.size() <= kOldFoldersBeforeAsking) {
    return;
  }
  const QString question =
      QStringLiteral(
          "Vorzel detected %1 old temp folders left over from earlier runs of Vorzel or games "
          "created with it. Do you want me to remove these? (you can switch off this test in the "
          "preferences)")
          .arg(old.size());
  if (!Ui::Current().AskYesNo(question)) {
    return;
  }
  for (const QString& folder : old) {
    DeleteFolderTree(folder, folder);
  }
}

}  // namespace platform
