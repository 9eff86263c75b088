#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QLockFile;

namespace model {
class CProject;
struct ProjectFileContext;
}  // namespace model

namespace shell {

// Where running programs keep their recovery copies: "vorzel/recovery" in the user's state
// folder ($XDG_STATE_HOME, else ~/.local/state).
QString RecoveryRoot();

// A copy that a program which is no longer running left behind.
struct RRecoveryCopy {
  QString folder;
  QString fileName;  // the user's file the project belongs to; empty for a game never saved
  QDateTime time;    // when the copy was written
};

// The recovery copies of this program, in a folder of its own that a lock file names as this
// process's, and those of programs that ended without closing properly. A copy is written in full
// beside the old one and then put in its place, so it is whole or absent.
class CRecovery {
 public:
  explicit CRecovery(QString root = RecoveryRoot());
  // Waits for a write that still runs; the copy stays (Discard removes it).
  ~CRecovery();
  CRecovery(const CRecovery&) = delete;
  CRecovery& operator=(const CRecovery&) = delete;

  // Writes a copy of `project` while it has unsaved changes and no write runs: the project is
  // written here in moments, its blocks are compressed and stored on a worker thread. Nothing of
  // the project changes, its changed flags least of all. False when no write started.
  bool Write(model::CProject& project, const QString& fileName,
             const model::ProjectFileContext& context);
  bool Writing() const { return m_writing; }
  void Wait();
  // The copies written so far, for those who wait for one.
  int Written() const { return m_written; }
  // This program's folder and copy go: the work is saved or left behind on purpose.
  void Discard();
  // This program's folder; empty before the first copy.
  const QString& Folder() const { return m_folder; }

  // The copies of programs that are no longer running, oldest first. Each is locked for this
  // program until Keep or Remove.
  std::vector<RRecoveryCopy> Abandoned();
  // Leaves a copy for a later start.
  void Keep(const RRecoveryCopy& copy);
  // Takes a recovered copy's folder as this program's own, so the copy stays until this program
  // writes its next one or the work is saved.
  void Adopt(const RRecoveryCopy& copy);
  void Remove(const RRecoveryCopy& copy);
  // Sets a copy that did not load aside, where it is never offered again and never deleted.
  QString SetAside(const RRecoveryCopy& copy);
  static QString CopyFile(const QString& folder);

 private:
  // The root made when missing, private to the user: false when it is not the user's own.
  bool PrepareRoot() const;
  bool PrepareFolder();
  // Removes a folder whose lock `lock` holds: its copy first, so that a program starting
  // meanwhile finds nothing to offer, then the lock, then the rest.
  static void RemoveLocked(const QString& folder, std::unique_ptr<QLockFile> lock);

  QString m_root;
  QString m_folder;
  std::unique_ptr<QLockFile> m_lock;
  std::map<QString, std::unique_ptr<QLockFile>> m_held;
  std::atomic<bool> m_writing{false};
  std::atomic<int> m_written{0};
  std::jthread m_worker;
};

// At start: offers each abandoned copy in turn ("Vorzel was not closed properly. Recover the
// unsaved changes of <file name> from <date and time>?" Yes, No keeps it, Delete). Yes loads the
// copy into `project` and gives the user's file it belongs to (empty for a game never saved);
// nothing when no copy was taken. A copy that does not load is reported and set aside.
std::optional<QString> OfferRecovery(CRecovery& recovery, model::CProject& project,
                                     const model::ProjectFileContext& context);

}  // namespace shell
