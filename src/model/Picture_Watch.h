#pragma once

#include "platform/Support_DateTime.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace model {

class CRecord;
class CResourceList;

// Sprites and backgrounds loaded from picture files in this run follow later changes made to
// those files by other programs. Each resource is known by kind and index, with the files it
// was read from and a reader that reads them again the way the load did. Nothing of this is
// stored in the project: a project opened again follows nothing until a resource is loaded.
//
// A change is handled once the file is quiet: no notification for the quiet interval and the
// same size, time and identity at two looks in a row, so a program that writes in steps is
// read only when it is done. Then: a resource that is gone is forgotten; one not changed here
// since the load (its time is the one recorded after the load) is read again without a word;
// one changed here since is read again only when the user agrees, because its changes are lost.
// A read that fails leaves the resource as it was. While a modal editor of the resource is
// open (SetBusy) the change waits, and is handled when the editor closes.
class CPictureWatch final : public QObject {
  Q_OBJECT

 public:
  // Reads the resource's files again into `record`, the resource's own record. False when the
  // files could not be read; the record must then be as it was.
  using Reader = std::function<bool(CRecord& record)>;
  // The list of a kind, or none; asked each time, so the watch never holds a list itself.
  using ListLookup = std::function<CResourceList*(int kind)>;

  static constexpr int kQuietMs = 400;

  explicit CPictureWatch(ListLookup lists, QObject* parent = nullptr);
  ~CPictureWatch() override;

  // The watch the windows report their loads to: the program's, none in a window's tests
  // unless they install one. Not owned; a watch that is destroyed uninstalls itself.
  static CPictureWatch* Current();
  static void Install(CPictureWatch* watch);

  // Resource (kind, index) has just been loaded from `files` (after its touch): from now on it
  // follows them, and its present time counts as "not changed here". Replaces what was known
  // of the resource. Nothing for an empty list of files or a resource that does not exist.
  void Loaded(int kind, int index, const QStringList& files, Reader reader);
  // The resource no longer follows its files (it was given back as it was before the load).
  void Forget(int kind, int index);
  // Forgets every resource: in a replaced project the same indexes name other resources.
  void Clear();

  bool Watching(int kind, int index) const;
  QStringList FilesOf(int kind, int index) const;
  // A quiet change of the resource's files waits to be handled (its resource is busy).
  bool Due(int kind, int index) const;

  // Pairs nest: the change waits until every modal editor of the resource has closed.
  void SetBusy(int kind, int index, bool busy);

  // Marks a resource busy for a scope, on the watch installed at the start; nothing when none.
  class ScopedBusy {
   public:
    ScopedBusy(int kind, int index);
    ~ScopedBusy();
    ScopedBusy(const ScopedBusy&) = delete;
    ScopedBusy& operator=(const ScopedBusy&) = delete;

   private:
    QPointer<CPictureWatch> m_watch;
    int m_kind;
    int m_index;
  };

  // How long a file must stay without notification before it is looked at; tests shorten it.
  void SetQuietInterval(int ms);

  // The question asked before a resource changed here is read again.
  static QString ReloadQuestion(const QString& fname, const QString& resourceName);

 signals:
  // The resource was read again and touched: its windows and icon show it anew.
  void Reloaded(int kind, int index);
  // `fname` changed but the files could not be read: the resource was kept as it was.
  void ReadFailed(int kind, int index, const QString& fname);

 private:
  using Key = std::pair<int, int>;

  // What identifies a file's content from outside: a file replaced by rename has another
  // identity even when its size and time match.
  struct RFileState {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const RFileState&, const RFileState&) = default;
  };
  struct RRecord {
    QStringList files;
    // Taken before each read, so that a change made while reading is seen as a change.
    std::vector<RFileState> states;
    Reader reader;
    platform::TDateTime time = 0;
    bool due = false;
    // The first file seen changed since the last handling: the one the question names.
    QString changedFile;
    // Tells a record from one made anew for the same resource while a question was open.
    std::uint64_t serial = 0;
  };

  static RFileState StateOf(const QString& fname);
  std::vector<RFileState> StatesOf(const QStringList& files) const;
  void FileNotified(const QString& fname);
  void FolderNotified(const QString& folder);
  bool Followed(const QString& fname) const;
  void Unsettle(const QString& fname);
  // Watches the file again when it was replaced or removed, and its folder, where a file
  // written anew under a temporary name and renamed into place shows up.
  void Arm(const QString& fname);
  // Stops watching files and folders that no resource follows any more.
  void Disarm();
  void QuietTimeout();
  void HandleDue();
  void Handle(const Key& key);
  void Drop(const Key& key);

  ListLookup m_lists;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer* m_quiet = nullptr;
  std::map<Key, RRecord> m_records;
  std::map<Key, int> m_busy;
  // Files notified and not yet quiet, with what the last look found.
  std::map<QString, RFileState> m_unsettled;
  std::uint64_t m_nextSerial = 1;
  // A question is open: what becomes due meanwhile is handled after it.
  bool m_handling = false;
  bool m_handleAgain = false;
};

}  // namespace model
