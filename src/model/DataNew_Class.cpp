/*
 * Holds included-file records and the list that stores them as one section. CDataFile keeps a
 * source path, export settings and, when stored, the file's bytes. CIncludedFiles owns each record
 * together with a time and keeps the section's changed flag. It writes every record as a
 * compressed sub-stream. Both readers build new objects and commit them only after the whole input
 * has read.
 */
#include "model/DataNew_Class.h"

#include "platform/Platform_Ui.h"

#include <QFileInfo>

#include <limits>

namespace model {

namespace {

constexpr std::int32_t kVersion = 800;
// Its data were a compressed sub-stream.
constexpr std::int32_t kOldVersion = 620;
constexpr std::int32_t kSectionVersion = 800;
// Records inline, without their times.
constexpr std::int32_t kOldSectionVersion = 620;
constexpr std::int32_t kDefaultExportAction = 2;

}  // namespace

void CDataFile::Clear() {
  s_filename.clear();
  s_origname.clear();
  s_exists = false;
  s_size = 0;
  s_store = false;
  s_data.Clear();
  s_exportaction = kDefaultExportAction;
  s_exportdir.clear();
  s_overwrite = false;
  s_freedata = true;
  s_removeend = true;
}

void CDataFile::Assign(const CDataFile& obj) {
  if (this == &obj) {
    return;
  }
  s_filename = obj.s_filename;
  s_origname = obj.s_origname;
  s_exists = obj.s_exists;
  s_size = obj.s_size;
  s_store = obj.s_store;
  // A file that is not stored gets an empty stream even when the source holds data.
  s_data = obj.s_exists && obj.s_store ? obj.s_data : CStream();
  s_exportaction = obj.s_exportaction;
  s_exportdir = obj.s_exportdir;
  s_overwrite = obj.s_overwrite;
  s_freedata = obj.s_freedata;
  s_removeend = obj.s_removeend;
}

// Nothing changes until the file has been read and its size checked; s_filename and the export
// settings are never touched.
bool CDataFile::ChangeFile(const QString& fname, bool storeit) {
  const QFileInfo info(fname);
  if (!info.isFile()) {
    return false;
  }
  CStream data;
  qint64 size = 0;
  if (storeit) {
    if (!data.LoadFromFile(fname)) {
      return false;
    }
    size = static_cast<qint64>(data.Size());
  } else {
    // Only the size on disk is taken; the bytes are read by SaveToStream when building.
    size = info.size();
  }
  // The size is stored as an Integer; a larger file could never be put into a game.
  if (size > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  s_origname = fname;
  s_exists = true;
  s_store = storeit;
  s_data = std::move(data);
  s_size = static_cast<std::int32_t>(size);
  return true;
}

bool CDataFile::LoadFromStream(CStream& str) {
  const std::int32_t version = str.ReadInteger();
  if (version != kVersion && version != kOldVersion) {
    return false;
  }
  // A fresh record, so fields that are not read keep their cleared values.
  CDataFile loaded;
  loaded.s_filename = str.ReadString();
  loaded.s_origname = str.ReadString();
  loaded.s_exists = str.ReadBoolean();
  loaded.s_size = str.ReadInteger();
  loaded.s_store = str.ReadBoolean();
  if (loaded.s_exists && loaded.s_store) {
    // Data are present only when the source exists and is stored; version 620 holds them
    // compressed.
    loaded.s_data = version == kOldVersion ? str.ReadStreamC() : str.ReadStream();
  }
  loaded.s_exportaction = str.ReadInteger();
  loaded.s_exportdir = str.ReadString();
  loaded.s_overwrite = str.ReadBoolean();
  loaded.s_freedata = str.ReadBoolean();
  loaded.s_removeend = str.ReadBoolean();
  *this = std::move(loaded);
  return true;
}

bool CDataFile::SaveToStream(CStream& str, bool exemode) {
  // The source is read before anything is written, so a missing one leaves `str` untouched.
  CStream fromDisk;
  // Reads from disk only in executable form, for an existing source that is not stored.
  const bool readNow = exemode && s_exists && !s_store;
  if (readNow && !fromDisk.LoadFromFile(s_origname)) {
    platform::Ui::Current().Message(QStringLiteral("Cannot locate include file: ") + s_origname,
                                    platform::Ui::MessageKind::Error);
    return false;
  }
  const CStream& data = readNow ? fromDisk : s_data;

  str.WriteInteger(kVersion);
  str.WriteString(s_filename);
  str.WriteString(s_origname);
  str.WriteBoolean(s_exists);
  // The runner sizes the file by this count: in a game it is that of the data that follow, which
  // differs from s_size when the source changed since it was chosen.
  str.WriteInteger(exemode && s_exists ? static_cast<std::int32_t>(data.Size()) : s_size);
  if (exemode) {
    // The stored flag is always written as true, so a reader of LoadFromStream expects the data
    // whenever s_exists is set.
    str.WriteBoolean(true);
    if (s_exists) {
      str.WriteStream(data);
    }
  } else {
    str.WriteBoolean(s_store);
    if (s_exists && s_store) {
      str.WriteStream(s_data);
    }
  }
  str.WriteInteger(s_exportaction);
  str.WriteString(s_exportdir);
  str.WriteBoolean(s_overwrite);
  str.WriteBoolean(s_freedata);
  str.WriteBoolean(s_removeend);
  return true;
}

std::unique_ptr<CRecord> CDataFile::Clone() const {
  auto copy = std::make_unique<CDataFile>();
  copy->Assign(*this);
  return copy;
}

int CIncludedFiles::Add() {
  return Append(std::make_unique<CDataFile>());
}

int CIncludedFiles::Append(std::unique_ptr<CDataFile> file) {
  // A null file is replaced by a cleared one, so Get never returns null for a valid index.
  if (!file) {
    file = std::make_unique<CDataFile>();
  }
  m_entries.push_back({std::move(file), platform::Now()});
  return Count() - 1;
}

bool CIncludedFiles::Delete(int index) {
  if (!Exists(index)) {
    return false;
  }
  m_entries.erase(m_entries.begin() + index);
  m_changed = true;
  return true;
}

int CIncludedFiles::Count() const {
  return static_cast<int>(m_entries.size());
}

bool CIncludedFiles::Exists(int index) const {
  return index >= 0 && index < Count();
}

CDataFile* CIncludedFiles::Get(int index) const {
  return Exists(index) ? m_entries[static_cast<std::size_t>(index)].file.get() : nullptr;
}

QString CIncludedFiles::NameOf(int index) const {
  return Exists(index) ? Get(index)->s_filename : QStringLiteral("<undefined>");
}

int CIncludedFiles::Find(const QString& name) const {
  for (int i = 0; i < Count(); ++i) {
    if (Get(i)->s_filename == name) {
      return i;
    }
  }
  return -1;
}

platform::TDateTime CIncludedFiles::TimeOf(int index) const {
  // An invalid index gives the current time.
  return Exists(index) ? m_entries[static_cast<std::size_t>(index)].time : platform::Now();
}

void CIncludedFiles::SetTime(int index, platform::TDateTime time) {
  if (Exists(index)) {
    m_entries[static_cast<std::size_t>(index)].time = time;
  }
}

void CIncludedFiles::Touch(int index) {
  if (!Exists(index)) {
    return;
  }
  m_entries[static_cast<std::size_t>(index)].time = platform::Now();
  m_changed = true;
}

void CIncludedFiles::Clear() {
  m_entries.clear();
}

bool CIncludedFiles::ReadSection(CStream& str, bool exemode) {
  const std::int32_t version = str.ReadInteger();
  if (version != kSectionVersion && version != kOldSectionVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  // Every entry takes at least four bytes, so a larger count cannot be real.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / 4) {
    return false;
  }
  std::vector<Entry> entries;
  for (std::int32_t i = 0; i < count; ++i) {
    Entry entry{std::make_unique<CDataFile>()};
    bool read = false;
    if (version == kSectionVersion) {
      CStream body = str.ReadStreamC();
      entry.time = exemode ? platform::Now() : body.ReadReal();
      // In executable form, bytes left over in the sub-stream fail the read.
      read = entry.file->LoadFromStream(body) && (!exemode || body.Remaining() == 0);
    } else {
      entry.time = platform::Now();
      // Version 620 stores no times, so each entry gets the current time.
      read = entry.file->LoadFromStream(str);
    }
    if (!read) {
      return false;
    }
    entries.push_back(std::move(entry));
  }
  m_entries = std::move(entries);
  m_changed = false;
  return true;
}

bool CIncludedFiles::WriteSection(CStream& str, bool exemode) const {
  // Always writes version 800, so a 620 section is written in the newer layout on the next save.
  str.WriteInteger(kSectionVersion);
  str.WriteInteger(Count());
  for (const Entry& entry : m_entries) {
    CStream body;
    if (!exemode) {
      body.WriteReal(entry.time);
    }
    // Stops at the first failing record; earlier entries are already in `str`.
    if (!entry.file->SaveToStream(body, exemode)) {
      return false;
    }
    str.WriteStreamC(std::move(body));
  }
  return true;
}

}  // namespace model
