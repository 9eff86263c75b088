/*
 * Follows resources loaded from picture files, watching the files and their folders with
 * QFileSystemWatcher. A file or folder notification marks a followed file unsettled and restarts a
 * single-shot quiet timer. At each timeout every unsettled file is looked at again, and the timer
 * restarts until two looks in a row agree. Settled files that differ from their state at the last
 * read mark their records due. HandleDue then reads each record again through its reader, asking
 * the user first when the resource changed here since the load. Records, the busy counts and the
 * unsettled map are shared by these steps. Disarm drops watches that no record needs after records
 * are removed or replaced.
 */
#include "model/Picture_Watch.h"

#include "model/Resource_List.h"
#include "platform/Platform_Ui.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <sys/stat.h>

namespace model {

namespace {

// This holds the installed watch. It is not owned, and the destructor resets it when it points at
// the watch being destroyed.
CPictureWatch* g_current = nullptr;

QString FolderOf(const QString& fname) {
  return QFileInfo(fname).absolutePath();
}

}  // namespace

CPictureWatch::CPictureWatch(ListLookup lists, QObject* parent)
    : QObject(parent), m_lists(std::move(lists)) {
  m_watcher = new QFileSystemWatcher(this);
  connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CPictureWatch::FileNotified);
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CPictureWatch::FolderNotified);
  m_quiet = new QTimer(this);
  m_quiet->setSingleShot(true);
  m_quiet->setInterval(kQuietMs);
  connect(m_quiet, &QTimer::timeout, this, &CPictureWatch::QuietTimeout);
}

CPictureWatch::~CPictureWatch() {
  if (g_current == this) {
    g_current = nullptr;
  }
}

CPictureWatch* CPictureWatch::Current() {
  return g_current;
}

void CPictureWatch::Install(CPictureWatch* watch) {
  g_current = watch;
}

QString CPictureWatch::ReloadQuestion(const QString& fname, const QString& resourceName) {
  return QStringLiteral(
             "The file %1 was changed outside. Load it into %2 again? Changes made here since "
             "then are lost.")
      .arg(fname, resourceName);
}

void CPictureWatch::SetQuietInterval(int ms) {
  m_quiet->setInterval(ms);
}

CPictureWatch::RFileState CPictureWatch::StateOf(const QString& fname) {
  struct stat info {};
  // When stat fails, the result is a default state with exists false. Two looks at a missing file
  // therefore agree, while a missing file never equals a state that was read. As an example of the
  // time field, tv_sec 2 and tv_nsec 5 become 2000000005.
  if (::stat(QFile::encodeName(fname).constData(), &info) != 0) {
    return {};
  }
  return {true, static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::vector<CPictureWatch::RFileState> CPictureWatch::StatesOf(const QStringList& files) const {
  std::vector<RFileState> states;
  states.reserve(static_cast<std::size_t>(files.size()));
  for (const QString& fname : files) {
    states.push_back(StateOf(fname));
  }
  return states;
}

void CPictureWatch::Loaded(int kind, int index, const QStringList& files, Reader reader) {
  const CResourceList* list = m_lists ? m_lists(kind) : nullptr;
  // Nothing is recorded when there is no lookup, the kind has no list, or the index does not
  // exist.
  if (files.isEmpty() || !reader || list == nullptr || !list->Exists(index)) {
    return;
  }
  RRecord record;
  for (const QString& fname : files) {
    record.files.push_back(QFileInfo(fname).absoluteFilePath());
  }
  record.states = StatesOf(record.files);
  record.reader = std::move(reader);
  record.time = list->TimeOf(index);
  // Each load gets a new serial, so Handle can tell a record replaced during an open question from
  // the one it asked about.
  record.serial = m_nextSerial++;
  m_records[{kind, index}] = std::move(record);
  // The record was moved into the map, so its files are read back from there. Disarm then drops
  // watches that only the replaced record needed.
  for (const QString& fname : m_records[{kind, index}].files) {
    Arm(fname);
  }
  Disarm();
}

void CPictureWatch::Forget(int kind, int index) {
  Drop({kind, index});
}

void CPictureWatch::Clear() {
  m_records.clear();
  m_unsettled.clear();
  m_quiet->stop();
  Disarm();
}

bool CPictureWatch::Watching(int kind, int index) const {
  return m_records.contains({kind, index});
}

QStringList CPictureWatch::FilesOf(int kind, int index) const {
  const auto found = m_records.find({kind, index});
  return found == m_records.end() ? QStringList() : found->second.files;
}

bool CPictureWatch::Due(int kind, int index) const {
  const auto found = m_records.find({kind, index});
  return found != m_records.end() && found->second.due;
}

void CPictureWatch::SetBusy(int kind, int index, bool busy) {
  const Key key{kind, index};
  if (busy) {
    // Busy is a count per resource, so nested editors keep it busy until each of them has cleared
    // it.
    ++m_busy[key];
    return;
  }
  const auto found = m_busy.find(key);
  if (found == m_busy.end()) {
    return;
  }
  if (--found->second > 0) {
    return;
  }
  m_busy.erase(found);
  // Queued: the editor's own window is still closing, and its caller may still touch the
  // resource, which decides whether the user is asked.
  if (Due(kind, index)) {
    QTimer::singleShot(0, this, &CPictureWatch::HandleDue);
  }
}

CPictureWatch::ScopedBusy::ScopedBusy(int kind, int index)
    : m_watch(Current()), m_kind(kind), m_index(index) {
  if (m_watch) {
    m_watch->SetBusy(m_kind, m_index, true);
  }
}

CPictureWatch::ScopedBusy::~ScopedBusy() {
  if (m_watch) {
    m_watch->SetBusy(m_kind, m_index, false);
  }
}

bool CPictureWatch::Followed(const QString& fname) const {
  for (const auto& [key, record] : m_records) {
    if (record.files.contains(fname)) {
      return true;
    }
  }
  return false;
}

void CPictureWatch::Unsettle(const QString& fname) {
  m_unsettled[fname] = StateOf(fname);
  // Each notification restarts the timer, so the quiet interval counts from the last notification.
  m_quiet->start();
}

void CPictureWatch::FileNotified(const QString& fname) {
  if (!Followed(fname)) {
    return;
  }
  // An editor that saves by rename leaves the watch on the old file, which Qt then drops.
  Arm(fname);
  Unsettle(fname);
}

void CPictureWatch::FolderNotified(const QString& folder) {
  // Any file of the folder may have come or gone; only ours that differ from their last read,
  // or that lost their watch, count.
  for (const auto& [key, record] : m_records) {
    for (qsizetype i = 0; i < record.files.size(); ++i) {
      const QString& fname = record.files[i];
      // Files already unsettled are skipped, because the timeout looks at them anyway.
      if (FolderOf(fname) != folder || m_unsettled.contains(fname)) {
        continue;
      }
      // A file that lost its watch was removed or replaced, and the watcher then stops reporting
      // it.
      if (StateOf(fname) != record.states[static_cast<std::size_t>(i)] ||
          !m_watcher->files().contains(fname)) {
        Arm(fname);
        Unsettle(fname);
      }
    }
  }
}

void CPictureWatch::Arm(const QString& fname) {
  const QString folder = FolderOf(fname);
  // A path is added only when it exists, and never twice.
  if (!m_watcher->directories().contains(folder) && QFileInfo(folder).isDir()) {
    m_watcher->addPath(folder);
  }
  if (!m_watcher->files().contains(fname) && QFileInfo::exists(fname)) {
    m_watcher->addPath(fname);
  }
}

void CPictureWatch::Disarm() {
  QSet<QString> files;
  QSet<QString> folders;
  for (const auto& [key, record] : m_records) {
    for (const QString& fname : record.files) {
      files.insert(fname);
      folders.insert(FolderOf(fname));
    }
  }
  QStringList unused;
  for (const QString& fname : m_watcher->files()) {
    if (!files.contains(fname)) {
      unused.push_back(fname);
    }
  }
  for (const QString& folder : m_watcher->directories()) {
    if (!folders.contains(folder)) {
      unused.push_back(folder);
    }
  }
  if (!unused.isEmpty()) {
    m_watcher->removePaths(unused);
  }
  // Unsettled entries for files that no record follows any more are dropped, so the timeout does
  // not watch them again.
  for (auto it = m_unsettled.begin(); it != m_unsettled.end();) {
    it = files.contains(it->first) ? std::next(it) : m_unsettled.erase(it);
  }
}

void CPictureWatch::QuietTimeout() {
  bool quiet = true;
  // Every unsettled file must look the same at two timeouts in a row. For example, a file notified
  // at 0 and changed again at 300 ms differs at the 400 ms look, and settles at 800 ms if nothing
  // more happens.
  for (auto& [fname, last] : m_unsettled) {
    Arm(fname);
    const RFileState now = StateOf(fname);
    if (now != last) {
      last = now;
      quiet = false;
    }
  }
  if (!quiet) {
    m_quiet->start();
    return;
  }
  // The entries are taken out before handling, so notifications during a question start a new set.
  // The clear gives the moved-from map a defined empty state.
  const std::map<QString, RFileState> settled = std::move(m_unsettled);
  m_unsettled.clear();
  for (auto& [key, record] : m_records) {
    for (qsizetype i = 0; i < record.files.size(); ++i) {
      const auto found = settled.find(record.files[i]);
      // A file that ends as it was read (touched, or changed and changed back) is no change.
      if (found == settled.end() || found->second == record.states[static_cast<std::size_t>(i)]) {
        continue;
      }
      if (!record.due) {
        record.due = true;
        record.changedFile = found->first;
      }
    }
  }
  HandleDue();
}

void CPictureWatch::HandleDue() {
  // Handle's question runs an event loop, during which the timer or a queued SetBusy can call this
  // again. The nested call only asks the running loop for another pass.
  if (m_handling) {
    m_handleAgain = true;
    return;
  }
  m_handling = true;
  do {
    m_handleAgain = false;
    // Keys are collected first because Handle can drop records while the list is walked.
    std::vector<Key> due;
    for (const auto& [key, record] : m_records) {
      if (record.due && !m_busy.contains(key)) {
        due.push_back(key);
      }
    }
    for (const Key& key : due) {
      Handle(key);
    }
  } while (m_handleAgain);
  m_handling = false;
}

void CPictureWatch::Handle(const Key& key) {
  auto found = m_records.find(key);
  // This rechecks the record, since an earlier Handle in the same pass may have handled, dropped
  // or busied it.
  if (found == m_records.end() || !found->second.due || m_busy.contains(key)) {
    return;
  }
  CResourceList* list = m_lists ? m_lists(key.first) : nullptr;
  if (list == nullptr || !list->Exists(key.second)) {
    Drop(key);
    return;
  }
  RRecord* record = &found->second;
  const QString changedFile = record->changedFile;
  // Due is cleared before asking, so a change that settles while the question is open makes the
  // record due again.
  record->due = false;
  record->changedFile.clear();

  // An unchanged time means nothing was changed here since the load or the last reload, so the
  // files are read again without asking.
  if (list->TimeOf(key.second) != record->time) {
    const std::uint64_t serial = record->serial;
    const bool yes =
        platform::Ui::Current().AskYesNo(ReloadQuestion(changedFile, list->NameOf(key.second)));
    // The question ran an event loop: the resource, its record or the whole project may have
    // gone, or the resource may have been loaded anew, meanwhile.
    found = m_records.find(key);
    if (found == m_records.end() || found->second.serial != serial) {
      return;
    }
    record = &found->second;
    list = m_lists(key.first);
    if (list == nullptr || !list->Exists(key.second)) {
      Drop(key);
      return;
    }
    if (!yes) {
      // Asked once per change: the next question comes with the next change of the files.
      record->states = StatesOf(record->files);
      return;
    }
  }

  // States are taken before reading, so a write during the read counts as a new change.
  record->states = StatesOf(record->files);
  const bool read = record->reader(*list->Get(key.second));
  for (const QString& fname : record->files) {
    // Each file is armed again, since a file replaced before or during the read may have lost its
    // watch.
    Arm(fname);
  }
  if (!read) {
    emit ReadFailed(key.first, key.second, changedFile);
    return;
  }
  // The touch comes before the time is recorded, so the reloaded content counts as not changed
  // here and the next change reloads without asking.
  list->Touch(key.second);
  record->time = list->TimeOf(key.second);
  emit Reloaded(key.first, key.second);
}

void CPictureWatch::Drop(const Key& key) {
  // Watches are pruned only when a record was actually removed.
  if (m_records.erase(key) > 0) {
    Disarm();
  }
}

}  // namespace model
