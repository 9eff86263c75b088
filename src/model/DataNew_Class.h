#pragma once

#include "model/Support_Record.h"
#include "model/Support_Stream.h"
#include "platform/Support_DateTime.h"

#include <QString>

#include <memory>
#include <vector>

namespace model {

// An included file: a file put into the executable and exported when the game runs.
class CDataFile final : public CRecord {
 public:
  CDataFile() { Clear(); }

  QString s_filename;   // the name it is exported under
  QString s_origname;   // full path of the source file
  bool s_exists;        // a source file has been chosen
  std::int32_t s_size;  // in bytes
  bool s_store;         // the data live in the project file, else they are read when building
  CStream s_data;       // the stored data
  std::int32_t s_exportaction;  // 0 none, 1 temporary folder, 2 game's folder, 3 s_exportdir
  QString s_exportdir;
  bool s_overwrite;
  bool s_freedata;
  bool s_removeend;

  void Clear() override;
  // Copies every field; the data only when the source exists and is stored.
  void Assign(const CDataFile& obj);
  // Takes `fname` as the source: false when it does not exist. When storing, the data are read
  // from it; otherwise only its size is taken.
  bool ChangeFile(const QString& fname, bool storeit);
  // Versions 620 (data compressed) and 800.
  bool LoadFromStream(CStream& str) override;
  // In executable form the data always follow, read from s_origname at this moment when they
  // are not stored; a missing source shows "Cannot locate include file: " + path and fails.
  bool SaveToStream(CStream& str, bool exemode) override;
  std::unique_ptr<CRecord> Clone() const override;
};

// The included files: a compact list (deleting one moves the later ones up), each entry with its
// last-changed time, plus the section's changed flag.
class CIncludedFiles {
 public:
  // Appends a cleared entry, time now; returns its index.
  int Add();
  // Appends an entry read elsewhere (the settings of older files), time now.
  int Append(std::unique_ptr<CDataFile> file);
  // Moves the later entries up and sets the changed flag; false for an invalid index.
  bool Delete(int index);
  int Count() const;
  bool Exists(int index) const;
  CDataFile* Get(int index) const;
  // s_filename, or "<undefined>".
  QString NameOf(int index) const;
  // The lowest index whose s_filename equals `name`; -1 when none.
  int Find(const QString& name) const;
  platform::TDateTime TimeOf(int index) const;
  void SetTime(int index, platform::TDateTime time);
  // Time now and the changed flag set.
  void Touch(int index);
  // Empties the list; the changed flag is left alone.
  void Clear();

  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  // The section: version 800 (each entry a compressed sub-stream holding its time, left out in
  // executable form, and the record) or 620 (records inline, no time). Fails on other versions
  // and on a record that fails; in executable form fails when a record's write fails.
  bool ReadSection(CStream& str, bool exemode = false);
  bool WriteSection(CStream& str, bool exemode) const;

 private:
  struct Entry {
    std::unique_ptr<CDataFile> file;
    platform::TDateTime time = 0;
  };
  std::vector<Entry> m_entries;
  bool m_changed = false;
};

}  // namespace model
