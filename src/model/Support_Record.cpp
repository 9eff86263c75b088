/*
 * Reads and writes single-record files: a magic Integer, then one compressed sub-stream that
 * loading hands to the caller's reader.
 */
#include "model/Support_Record.h"

#include "model/Support_Stream.h"

#include <new>
#include <stdexcept>

namespace model {

bool LoadRecordFile(const QString& fname, const std::function<bool(CStream&)>& read) {
  CStream file;
  if (!file.LoadFromFile(fname)) {
    return false;
  }
  // Data ending early, oversized pictures and failed allocations become false; any other exception
  // thrown by `read` still passes through.
  try {
    if (file.ReadInteger() != kRecordFileMagic) {
      return false;
    }
    CStream record = file.ReadStreamC();
    return read(record);
  } catch (const StreamError&) {
    return false;
  } catch (const std::length_error&) {  // a picture past the size any picture may have
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SaveRecordFile(const QString& fname, const CStream& record) {
  CStream file;
  file.WriteInteger(kRecordFileMagic);
  file.WriteStreamC(record);
  return file.SaveToFile(fname);
}

}  // namespace model
