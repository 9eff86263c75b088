/*
 * Keeps crash-recovery copies of the open project, each in a per-process folder under a root in
 * the user's state directory, and finds, offers and cleans up copies left by processes that ended
 * without closing. Write serializes the project into blocks on the calling thread, and a worker
 * thread then compresses them and stores info.json and the copy. Wait joins that worker, and
 * Discard, the destructor and the next Write all wait first. A QLockFile guards each folder: this
 * process holds m_lock on its own folder, and Abandoned takes other processes' stale locks into
 * m_held. Keep, Remove and SetAside release those locks, and Adopt moves one into m_lock.
 * OfferRecovery runs that cycle at start, asking the user about each copy.
 */
#include "shell/Recovery.h"

#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLockFile>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <system_error>

#include <unistd.h>

namespace shell {

namespace {

// Owner-only read and write, given to the info and copy files the worker saves.
constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The owner's execute bit is needed so the folder can be entered, not only listed.
constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QString kLockName = QStringLiteral("lock");
const QString kInfoName = QStringLiteral("info.json");
const QString kCopyName = QStringLiteral("project.vz81");
// Folders renamed by SetAside carry this suffix, and Abandoned skips them, so their copies are
// never offered again.
const QString kAsideSuffix = QStringLiteral(".failed");

// A folder this user made and nobody can have put in the way: no link, the user's own.
bool OwnFolder(const QString& path) {
  const QFileInfo info(path);
  // isDir follows links, so the separate isSymLink test is what refuses a link to a directory;
  // ownership is compared with the real user id.
  return info.isDir() && !info.isSymLink() && info.ownerId() == getuid();
}

// Only builds the lock object for the folder's "lock" file; callers decide when to tryLock it.
std::unique_ptr<QLockFile> LockOf(const QString& folder) {
  auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + kLockName);
  // Only a lock whose process is gone is stale, however old it is.
  lock->setStaleLockTime(0);
  return lock;
}

QString NameForQuestion(const QString& fileName) {
  // A never-saved project is shown as "<new game>"; otherwise only the base name is shown, e.g.
  // "dir/a.vz81" gives "a.vz81".
  return fileName.isEmpty() ? QStringLiteral("<new game>") : QFileInfo(fileName).fileName();
}

}  // namespace

QString RecoveryRoot() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // An empty or relative XDG_STATE_HOME is ignored, as the XDG base directory spec asks.
  if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
    state = QDir::homePath() + QStringLiteral("/.local/state");
  }
  return state + QStringLiteral("/vorzel/recovery");
}

CRecovery::CRecovery(QString root) : m_root(std::move(root)) {}

CRecovery::~CRecovery() {
  // Joining here ends the worker, which captures this, before the object goes.
  Wait();
}

QString CRecovery::CopyFile(const QString& folder) {
  return folder + QLatin1Char('/') + kCopyName;
}

bool CRecovery::PrepareRoot() const {
  // mkpath also succeeds when the root exists; the permission results are ignored, and the
  // ownership check alone decides.
  if (!QDir().mkpath(m_root)) {
    return false;
  }
  QFile::setPermissions(m_root, kPrivateFolder);
  QFile::setPermissions(QFileInfo(m_root).path(), kPrivateFolder);
  return OwnFolder(m_root);
}

bool CRecovery::PrepareFolder() {
  // The folder is reused while it is still this user's directory; if it vanished or was replaced
  // by a link, a new one is made.
  if (!m_folder.isEmpty() && OwnFolder(m_folder)) {
    return true;
  }
  if (!PrepareRoot()) {
    return false;
  }
  // Name is the pid plus the first 8 hex digits of a random UUID, e.g. "4211-3f2a9c01", so a
  // reused pid does not meet an abandoned folder; mkdir fails if the name exists.
  const QString folder = m_root + QLatin1Char('/') +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::Id128).left(8);
  if (!QDir().mkdir(folder) || !QFile::setPermissions(folder, kPrivateFolder)) {
    return false;
  }
  std::unique_ptr<QLockFile> lock = LockOf(folder);
  // tryLock(0) does not wait; on failure the folder just made is removed so nothing empty is left
  // behind.
  if (!lock->tryLock(0)) {
    QDir(folder).removeRecursively();
    return false;
  }
  // m_folder is set only together with a held lock, which stays held until Discard or destruction.
  m_folder = folder;
  m_lock = std::move(lock);
  return true;
}

bool CRecovery::Write(model::CProject& project, const QString& fileName,
                      const model::ProjectFileContext& context) {
  // A running write makes this call return false instead of queueing; Wait then joins a finished
  // worker before m_worker is reassigned.
  if (m_writing || !project.Changed()) {
    return false;
  }
  Wait();
  if (!PrepareFolder()) {
    return false;
  }
  // Shared because the worker lambda keeps the blocks alive after this call returns.
  auto blocks = std::make_shared<model::RProjectBlocks>();
  // Writing stamps the settings with the time of saving; a copy is no save.
  const platform::TDateTime saved = project.settings.lastchanged;
  // cleanRooms is switched off for the copy only; the caller's context is untouched.
  model::ProjectFileContext copying = context;
  copying.cleanRooms = false;
  bool written = false;
  try {
    written = model::WriteProjectBlocks(*blocks, project, copying);
  } catch (const std::exception& error) {
    qWarning("Recovery copy not written: %s", error.what());
  }
  // Restored after the try, so it also holds when writing threw.
  project.settings.lastchanged = saved;
  if (!written) {
    return false;
  }
  // Abandoned reads this back: file name (empty for a never-saved game) and local time with
  // milliseconds.
  const QByteArray info =
      QJsonDocument(QJsonObject{{"file", fileName},
                                {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}})
          .toJson();
  // Set before the thread starts so Writing() reports true at once; the worker clears it as its
  // last step, after failures too.
  m_writing = true;
  try {
    // The folder is captured by value so the worker never reads m_folder.
    m_worker = std::jthread([this, blocks, info, folder = m_folder, threads = context.threads] {
      try {
        const model::CStream file = model::FinishProjectBlocks(*blocks, threads);
        // Frees the uncompressed blocks as soon as the compressed stream exists.
        blocks->blocks.clear();
        // The file name first: a copy without it would make the next Save a Save As.
        const model::CStream infoFile(info.constData(), static_cast<std::size_t>(info.size()));
        if (infoFile.SaveToFile(folder + QLatin1Char('/') + kInfoName, kPrivateFile) &&
            file.SaveToFile(CopyFile(folder), kPrivateFile)) {
          // Counts only when both info and copy were saved.
          ++m_written;
        } else {
          qWarning("Recovery copy not written into %s", qPrintable(folder));
        }
      } catch (const std::exception& error) {
        qWarning("Recovery copy not written: %s", error.what());
      }
      m_writing = false;
    });
  } catch (const std::system_error& error) {
    // Thread creation failed; the flag is cleared so later Writes are not refused forever.
    m_writing = false;
    qWarning("Recovery copy not written: %s", error.what());
    return false;
  }
  return true;
}

void CRecovery::Wait() {
  // A second call finds nothing joinable and does nothing.
  if (m_worker.joinable()) {
    m_worker.join();
  }
}

void CRecovery::RemoveLocked(const QString& folder, std::unique_ptr<QLockFile> lock) {
  QFile::remove(CopyFile(folder));
  QFile::remove(folder + QLatin1Char('/') + kInfoName);
  // Dropping the lock unlocks and deletes the lock file; only then do the folder and anything else
  // left in it go.
  lock.reset();
  QDir(folder).removeRecursively();
}

void CRecovery::Discard() {
  // Waiting keeps the worker from writing into a folder being removed; afterwards m_folder is
  // empty, so the next Write makes a new folder.
  Wait();
  if (m_folder.isEmpty()) {
    return;
  }
  RemoveLocked(m_folder, std::move(m_lock));
  m_folder.clear();
}

std::vector<RRecoveryCopy> CRecovery::Abandoned() {
  std::vector<RRecoveryCopy> copies;
  // A missing root, or one that is a link or not the user's, yields no copies.
  if (!OwnFolder(m_root)) {
    return copies;
  }
  const QFileInfoList entries =
      QDir(m_root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QFileInfo& entry : entries) {
    const QString folder = entry.absoluteFilePath();
    // Skips this program's own folder, set-aside folders, links, folders without a copy file, and
    // folders already held from an earlier call.
    if (folder == m_folder || folder.endsWith(kAsideSuffix) || !OwnFolder(folder) ||
        !QFileInfo(CopyFile(folder)).isFile() || m_held.contains(folder)) {
      continue;
    }
    std::unique_ptr<QLockFile> lock = LockOf(folder);
    // A running program holds its lock; one that ended without closing left a stale one.
    if (!lock->tryLock(0)) {
      continue;
    }
    // The copy file's modification time is the fallback when info.json is missing, unreadable or
    // has no valid time.
    RRecoveryCopy copy{folder, {}, QFileInfo(CopyFile(folder)).lastModified()};
    QFile info(folder + QLatin1Char('/') + kInfoName);
    if (info.open(QIODevice::ReadOnly)) {
      // At most 64 KiB is read; unparsable JSON gives an empty object, so the file name stays
      // empty.
      const QJsonObject json = QJsonDocument::fromJson(info.read(1 << 16)).object();
      copy.fileName = json.value(QStringLiteral("file")).toString();
      const QDateTime time =
          QDateTime::fromString(json.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
      if (time.isValid()) {
        copy.time = time;
      }
    }
    // The lock stays held so another starting program cannot offer the same copy meanwhile.
    m_held[folder] = std::move(lock);
    copies.push_back(copy);
  }
  std::sort(copies.begin(), copies.end(),
            [](const RRecoveryCopy& a, const RRecoveryCopy& b) { return a.time < b.time; });
  return copies;
}

// Erasing destroys the QLockFile, unlocking it; folder and copy stay for a later start.
void CRecovery::Keep(const RRecoveryCopy& copy) {
  m_held.erase(copy.folder);
}

void CRecovery::Remove(const RRecoveryCopy& copy) {
  const auto held = m_held.find(copy.folder);
  // Copies not held from Abandoned are left alone.
  if (held == m_held.end()) {
    return;
  }
  // The lock is moved out before erasing, so it survives until RemoveLocked has deleted the copy.
  std::unique_ptr<QLockFile> lock = std::move(held->second);
  m_held.erase(held);
  RemoveLocked(copy.folder, std::move(lock));
}

void CRecovery::Adopt(const RRecoveryCopy& copy) {
  const auto held = m_held.find(copy.folder);
  if (held == m_held.end()) {
    return;
  }
  // This program's own folder, if any, is removed first; PrepareFolder then reuses the adopted
  // folder, so the next Write overwrites the recovered copy.
  Discard();
  m_folder = copy.folder;
  m_lock = std::move(held->second);
  m_held.erase(held);
}

QString CRecovery::SetAside(const RRecoveryCopy& copy) {
  m_held.erase(copy.folder);
  QString aside = copy.folder + kAsideSuffix;
  // Tries "X.failed", then "X-2.failed", "X-3.failed" and so on until a name is free.
  for (int n = 2; QFileInfo::exists(aside); ++n) {
    aside = copy.folder + QLatin1Char('-') + QString::number(n) + kAsideSuffix;
  }
  // Gives the original folder when the rename fails.
  return QDir().rename(copy.folder, aside) ? aside : copy.folder;
}

std::optional<QString> OfferRecovery(CRecovery& recovery, model::CProject& project,
                                     const model::ProjectFileContext& context) {
  platform::Ui& ui = platform::Ui::Current();
  std::optional<QString> taken;
  // Abandoned locks every copy at once; once one is taken, the rest are released untouched with
  // Keep.
  for (const RRecoveryCopy& copy : recovery.Abandoned()) {
    if (taken) {
      recovery.Keep(copy);
      continue;
    }
    const QString question =
        QStringLiteral("Vorzel was not closed properly. Recover the unsaved changes of %1 from %2?")
            .arg(NameForQuestion(copy.fileName),
                 QLocale().toString(copy.time, QLocale::ShortFormat));
    // The third answer, labelled Delete, arrives as Cancel and deletes the copy.
    switch (ui.AskYesNoOr(question, QStringLiteral("Delete"))) {
      case platform::Ui::Answer::Yes:
        if (model::LoadProject(CRecovery::CopyFile(copy.folder), project, context)) {
          // Until this program's first copy, the recovered one is all there is of the work.
          recovery.Adopt(copy);
          taken = copy.fileName;
        } else {
          // After a failed load the loop goes on to offer the next copy.
          ui.Message(QStringLiteral("The recovery copy could not be loaded. It is kept in ") +
                         recovery.SetAside(copy) + QLatin1Char('.'),
                     platform::Ui::MessageKind::Error);
        }
        break;
      case platform::Ui::Answer::No:
        recovery.Keep(copy);
        break;
      case platform::Ui::Answer::Cancel:
        recovery.Remove(copy);
        break;
    }
  }
  // nullopt when nothing was taken; a taken copy of a never-saved game gives an empty string
  // instead.
  return taken;
}

}  // namespace shell
