#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace model {

class CStream;

// What every persisted record offers, so that lists, the project file and the importers can
// handle a record without knowing its kind. Each record starts with its own version Integer;
// writers write the newest version and readers accept the listed older ones.
class CRecord {
 public:
  virtual ~CRecord() = default;

  // Back to the values a new record has.
  virtual void Clear() = 0;
  // False on a record this program cannot read (an unknown version, an impossible value); a
  // StreamError passes through when the data end early. On failure the record is left cleared
  // or partly read, never used.
  virtual bool LoadFromStream(CStream& str) = 0;
  // In executable form (`exemode`) editor-only data are left out and runner-only data added.
  // False when the record cannot be written; the caller's write then fails as a whole.
  virtual bool SaveToStream(CStream& str, bool exemode) = 0;
  // Reads what SaveToStream writes in executable form (the runner's side); records whose two
  // forms are the same need not override it.
  virtual bool LoadFromExeStream(CStream& str) { return LoadFromStream(str); }
  // A deep copy.
  virtual std::unique_ptr<CRecord> Clone() const = 0;
};

// The resource files of single records (sprite and background files): a magic Integer, then the
// record in one compressed sub-stream.
inline constexpr std::int32_t kRecordFileMagic = 1234321;

// Hands the record's sub-stream to `read`. False when the file is missing or unreadable, the
// magic differs, the data end early or `read` says so.
bool LoadRecordFile(const QString& fname, const std::function<bool(CStream&)>& read);
// False when the file cannot be written; the old file then stays as it was.
bool SaveRecordFile(const QString& fname, const CStream& record);

}  // namespace model
