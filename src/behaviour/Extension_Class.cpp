/*
 * Reads and writes extension packages in two stream forms: the editor's record, with help lines,
 * hidden flags and original names, and the shorter form written into games, which carries function
 * ids instead. A package holds files, and each file holds functions and constants. At every level
 * the saver writes the version number first, and the loader refuses any other version and then
 * reads the fields in exactly the order the saver writes them. Counts of nested records are
 * checked against the remaining bytes before anything is allocated. Function ids come from a
 * caller's counter during editor loads, and ReadPackageFile unwraps a whole package file together
 * with its content blocks.
 */
#include "behaviour/Extension_Class.h"

#include "model/Support_Stream.h"
#include "platform/Support_Random.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace behaviour {

namespace {

using model::CStream;

// The least bytes each record takes, so that no count read from a package allocates more
// than its bytes could hold.
constexpr std::size_t kConstantBytes = 4 * 4;
// 100 bytes, taking each integer, flag and empty string as 4: the eight single fields of the
// editor form plus all 17 argument types, which are stored whatever the argument count.
constexpr std::size_t kFunctionBytes = 4 * 8 + 4 * kExtensionArgTypes;
// Version, file name, original name, kind, init and final texts, and the two record counts: eight
// fields of 4.
constexpr std::size_t kFileBytes = 4 * 8;
// The least a string takes in the stream, used to bound the count of used package names.
constexpr std::size_t kStringBytes = 4;

// A count of records of at least `bytes` each; -1 when the data cannot hold that many.
std::int32_t ReadCount(CStream& str, std::size_t bytes) {
  // Dividing the remaining bytes, rather than multiplying the count, cannot overflow: with 250
  // bytes left and 100-byte records at most 2 pass, so a count of 3 or a negative count gives -1.
  const std::int32_t count = str.ReadInteger();
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / bytes) {
    return -1;
  }
  return count;
}

template <typename Record, typename Read>
bool ReadRecords(CStream& str, std::size_t bytes, std::vector<Record>& records, Read read) {
  const std::int32_t count = ReadCount(str, bytes);
  if (count < 0) {
    return false;
  }
  // All records are created first and then filled in place; a failing read returns false at once
  // and leaves the remaining records as defaults.
  records.assign(static_cast<std::size_t>(count), Record());
  for (Record& record : records) {
    if (!read(record)) {
      return false;
    }
  }
  return true;
}

template <typename Record, typename Write>
void WriteRecords(CStream& str, const std::vector<Record>& records, Write write) {
  str.WriteInteger(static_cast<std::int32_t>(records.size()));
  for (const Record& record : records) {
    write(record);
  }
}

}  // namespace

bool CExtensionConstant::LoadFromStream(CStream& str) {
  // Any other version fails before a single field is read.
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_name = str.ReadString();
  s_value = str.ReadString();
  s_hidden = str.ReadBoolean();
  return true;
}

void CExtensionConstant::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_value);
  str.WriteBoolean(s_hidden);
}

// The game form leaves out the hidden flag, so LoadFromExeStream keeps whatever s_hidden held
// before.
void CExtensionConstant::SaveToExeStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_value);
}

bool CExtensionConstant::LoadFromExeStream(CStream& str) {
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_name = str.ReadString();
  s_value = str.ReadString();
  return true;
}

bool CExtensionFunction::LoadFromStream(CStream& str, std::int32_t& funcid) {
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_name = str.ReadString();
  s_extname = str.ReadString();
  s_kind = str.ReadInteger();
  s_helpline = str.ReadString();
  s_hidden = str.ReadBoolean();
  s_argcount = str.ReadInteger();
  // All 17 slots are read whatever s_argcount says, matching SaveToStream.
  for (std::int32_t& type : s_argtype) {
    type = str.ReadInteger();
  }
  s_returntype = str.ReadInteger();
  // Out-of-range return types become 2: a stored 0 or 5 loads as 2, while 1 and 2 stay as they
  // are.
  if (s_returntype < 1 || s_returntype > 2) {
    s_returntype = 2;
  }
  // The id is not stored in this form; each loaded function takes the counter's value and advances
  // it, so packages loaded with one counter get ascending, distinct ids.
  s_id = funcid++;
  return true;
}

void CExtensionFunction::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_extname);
  str.WriteInteger(s_kind);
  str.WriteString(s_helpline);
  str.WriteBoolean(s_hidden);
  str.WriteInteger(s_argcount);
  for (const std::int32_t type : s_argtype) {
    str.WriteInteger(type);
  }
  str.WriteInteger(s_returntype);
}

// Unlike the editor form, this writes the id and drops the help line and hidden flag, so a game
// keeps the ids given when the editor loaded the package.
void CExtensionFunction::SaveToExeStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_extname);
  str.WriteInteger(s_kind);
  str.WriteInteger(s_id);
  str.WriteInteger(s_argcount);
  for (const std::int32_t type : s_argtype) {
    str.WriteInteger(type);
  }
  str.WriteInteger(s_returntype);
}

bool CExtensionFunction::LoadFromExeStream(CStream& str) {
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_name = str.ReadString();
  s_extname = str.ReadString();
  s_kind = str.ReadInteger();
  s_id = str.ReadInteger();
  s_argcount = str.ReadInteger();
  for (std::int32_t& type : s_argtype) {
    type = str.ReadInteger();
  }
  s_returntype = str.ReadInteger();
  return true;
}

bool CExtensionFile::LoadFromStream(CStream& str, std::int32_t& funcid) {
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_filename = str.ReadString();
  s_origname = str.ReadString();
  s_kind = str.ReadInteger();
  s_init = str.ReadString();
  s_final = str.ReadString();
  // Functions before constants, as SaveToStream writes them; && stops at the first failing list,
  // so nothing after it is read.
  return ReadRecords(str, kFunctionBytes, s_functions,
                     [&](CExtensionFunction& f) { return f.LoadFromStream(str, funcid); }) &&
         ReadRecords(str, kConstantBytes, s_constants,
                     [&](CExtensionConstant& c) { return c.LoadFromStream(str); });
}

void CExtensionFile::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_filename);
  str.WriteString(s_origname);
  str.WriteInteger(s_kind);
  str.WriteString(s_init);
  str.WriteString(s_final);
  WriteRecords(str, s_functions, [&](const CExtensionFunction& f) { f.SaveToStream(str); });
  WriteRecords(str, s_constants, [&](const CExtensionConstant& c) { c.SaveToStream(str); });
}

// The original name is left out of the game form.
void CExtensionFile::SaveToExeStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_filename);
  str.WriteInteger(s_kind);
  str.WriteString(s_init);
  str.WriteString(s_final);
  WriteRecords(str, s_functions, [&](const CExtensionFunction& f) { f.SaveToExeStream(str); });
  WriteRecords(str, s_constants, [&](const CExtensionConstant& c) { c.SaveToExeStream(str); });
}

bool CExtensionFile::LoadFromExeStream(CStream& str) {
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_filename = str.ReadString();
  s_kind = str.ReadInteger();
  s_init = str.ReadString();
  s_final = str.ReadString();
  // The game forms are shorter, so the per-record bounds are lowered: 88 bytes for a function and
  // 12 for a constant.
  return ReadRecords(str, kFunctionBytes - 12, s_functions,
                     [&](CExtensionFunction& f) { return f.LoadFromExeStream(str); }) &&
         ReadRecords(str, kConstantBytes - 4, s_constants,
                     [&](CExtensionConstant& c) { return c.LoadFromExeStream(str); });
}

const CExtensionFunction* CExtensionFile::FunctionFindName(const QString& fname,
                                                           bool showhidden) const {
  // Linear scan; with duplicate names the earliest visible function in the list wins.
  for (const CExtensionFunction& f : s_functions) {
    if ((showhidden || !f.s_hidden) && f.s_name == fname) {
      return &f;
    }
  }
  return nullptr;
}

const CExtensionFunction* CExtensionFile::FunctionFindId(std::int32_t id, bool showhidden) const {
  for (const CExtensionFunction& f : s_functions) {
    if ((showhidden || !f.s_hidden) && f.s_id == id) {
      return &f;
    }
  }
  return nullptr;
}

const CExtensionConstant* CExtensionFile::ConstantFindName(const QString& fname,
                                                           bool showhidden) const {
  for (const CExtensionConstant& c : s_constants) {
    if ((showhidden || !c.s_hidden) && c.s_name == fname) {
      return &c;
    }
  }
  return nullptr;
}

void CExtensionFile::FunctionNames(bool showhidden, QStringList& list) const {
  for (const CExtensionFunction& f : s_functions) {
    if (showhidden || !f.s_hidden) {
      list << f.s_name;
    }
  }
}

void CExtensionFile::ConstantNames(bool showhidden, QStringList& list) const {
  for (const CExtensionConstant& c : s_constants) {
    if (showhidden || !c.s_hidden) {
      list << c.s_name;
    }
  }
}

// Constants contribute only their names, appended after every function's help line.
void CExtensionFile::HelpLines(bool showhidden, QStringList& list) const {
  for (const CExtensionFunction& f : s_functions) {
    if (showhidden || !f.s_hidden) {
      list << f.s_helpline;
    }
  }
  ConstantNames(showhidden, list);
}

CExtensionPackage::CExtensionPackage() {
  Clear();
}

void CExtensionPackage::Clear() {
  s_name.clear();
  // A fresh package gets a folder name of temp followed by a random number below 999.
  s_folder = QStringLiteral("temp%1").arg(platform::RandomInt(0, 998));
  s_version = QStringLiteral("1.0");
  s_author.clear();
  // Today's date as text in the system locale's short format; it is only shown, never parsed.
  s_date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  s_license = QStringLiteral("Free to use, also for commercial games.");
  s_description.clear();
  s_helpfile.clear();
  s_hidden = false;
  s_uses.clear();
  s_includes.clear();
  s_installdir.clear();
}

bool CExtensionPackage::LoadFromStream(CStream& str, std::int32_t& funcid) {
  // Clearing first means a read that stops early leaves defaults in the fields it did not reach.
  Clear();
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  // A flag that is read and dropped; SaveToStream always writes false here.
  str.ReadBoolean();
  // The eight texts are read in the same pointer order that SaveToStream writes them, so changing
  // one list means changing both.
  for (QString* text : {&s_name, &s_folder, &s_version, &s_author, &s_date, &s_license,
                        &s_description, &s_helpfile}) {
    *text = str.ReadString();
  }
  // Only a name: the folder is always the package's own.
  s_helpfile =
      QFileInfo(QString(s_helpfile).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  s_hidden = str.ReadBoolean();
  // Each used name takes at least 4 bytes, which bounds the count.
  const std::int32_t uses = ReadCount(str, kStringBytes);
  if (uses < 0) {
    return false;
  }
  for (std::int32_t i = 0; i < uses; ++i) {
    s_uses << str.ReadString();
  }
  return ReadRecords(str, kFileBytes, s_includes,
                     [&](CExtensionFile& f) { return f.LoadFromStream(str, funcid); });
}

void CExtensionPackage::SaveToStream(CStream& str) const {
  str.WriteInteger(kExtensionVersion);
  // The placeholder flag that LoadFromStream skips.
  str.WriteBoolean(false);
  for (const QString* text : {&s_name, &s_folder, &s_version, &s_author, &s_date, &s_license,
                              &s_description, &s_helpfile}) {
    str.WriteString(*text);
  }
  str.WriteBoolean(s_hidden);
  str.WriteInteger(static_cast<std::int32_t>(s_uses.size()));
  for (const QString& name : s_uses) {
    str.WriteString(name);
  }
  WriteRecords(str, s_includes, [&](const CExtensionFile& f) { f.SaveToStream(str); });
}

void CExtensionPackage::SaveToExeStream(CStream& str, const QByteArray& dataFile) const {
  str.WriteInteger(kExtensionVersion);
  str.WriteString(s_name);
  str.WriteString(s_folder);
  WriteRecords(str, s_includes, [&](const CExtensionFile& f) { f.SaveToExeStream(str); });
  // The data file is appended as a nested stream after the includes, so LoadFromExeStream can read
  // it back whole.
  str.WriteStream(CStream(dataFile.constData(), static_cast<std::size_t>(dataFile.size())));
}

bool CExtensionPackage::LoadFromExeStream(CStream& str, QByteArray& dataFile) {
  Clear();
  if (str.ReadInteger() != kExtensionVersion) {
    return false;
  }
  s_name = str.ReadString();
  s_folder = str.ReadString();
  if (!ReadRecords(str, kFileBytes - 4, s_includes,
                   [&](CExtensionFile& f) { return f.LoadFromExeStream(str); })) {
    return false;
  }
  // The nested data block is copied into dataFile byte for byte.
  const CStream data = str.ReadStream();
  dataFile =
      QByteArray(reinterpret_cast<const char*>(data.Data()), static_cast<qsizetype>(data.Size()));
  return true;
}

const CExtensionFunction* CExtensionPackage::FunctionFindName(const QString& fname,
                                                              bool showhidden) const {
  // Includes are searched in order, and the first file with a match decides.
  for (const CExtensionFile& file : s_includes) {
    if (const CExtensionFunction* f = file.FunctionFindName(fname, showhidden)) {
      return f;
    }
  }
  return nullptr;
}

const CExtensionFunction* CExtensionPackage::FunctionFindId(std::int32_t id,
                                                            bool showhidden) const {
  for (const CExtensionFile& file : s_includes) {
    if (const CExtensionFunction* f = file.FunctionFindId(id, showhidden)) {
      return f;
    }
  }
  return nullptr;
}

const CExtensionConstant* CExtensionPackage::ConstantFindName(const QString& fname,
                                                              bool showhidden) const {
  for (const CExtensionFile& file : s_includes) {
    if (const CExtensionConstant* c = file.ConstantFindName(fname, showhidden)) {
      return c;
    }
  }
  return nullptr;
}

void CExtensionPackage::FunctionNames(bool showhidden, QStringList& list) const {
  for (const CExtensionFile& file : s_includes) {
    file.FunctionNames(showhidden, list);
  }
}

void CExtensionPackage::ConstantNames(bool showhidden, QStringList& list) const {
  for (const CExtensionFile& file : s_includes) {
    file.ConstantNames(showhidden, list);
  }
}

void CExtensionPackage::HelpLines(bool showhidden, QStringList& list) const {
  for (const CExtensionFile& file : s_includes) {
    file.HelpLines(showhidden, list);
  }
}

bool CExtensionPackage::LoadFromFile(const QString& fname, std::int32_t& funcid) {
  QFile file(fname);
  // The size is checked before readAll, so an oversize file is never read into memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackageFile) {
    return false;
  }
  const QByteArray bytes = file.readAll();
  CStream str(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // The counter is remembered so that ids taken by a package that then fails to load are handed
  // out again to the next package.
  const std::int32_t first = funcid;
  try {
    if (LoadFromStream(str, funcid)) {
      return true;
    }
  } catch (const model::StreamError&) {
  }
  // A false return and a stream error both end here: the counter is restored and the fields are
  // reset.
  funcid = first;
  Clear();
  return false;
}

bool CExtensionPackage::SaveToFile(const QString& fname) const {
  CStream str;
  SaveToStream(str);
  return str.SaveToFile(fname);
}

void CExtensionPackage::LibFiles(QStringList& list) const {
  for (const CExtensionFile& file : s_includes) {
    // Only includes of the library kind are listed.
    if (file.s_kind == kExtensionLibraryKind) {
      list << file.s_filename;
    }
  }
}

PackageFileResult ReadPackageFile(const QByteArray& bytes, RPackageFile& file) {
  CStream str(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  try {
    // Magic, version and key are read plain, in that order; a wrong magic and a wrong version give
    // different results.
    if (str.ReadInteger() != kPackageFileMagic) {
      return PackageFileResult::NotAPackage;
    }
    if (str.ReadInteger() != kPackageFileVersion) {
      return PackageFileResult::WrongVersion;
    }
    const std::int32_t key = str.ReadInteger();
    // Everything after the three leading integers is unscrambled with the stored key, starting at
    // the current position, before the record is parsed.
    str.Decrypt(key, static_cast<std::int32_t>(str.Position()), 0);
    // The package is parsed into a local, so `file` is replaced only after every part has been
    // read.
    RPackageFile read;
    // Ids are counted from 0 for this package alone.
    std::int32_t funcid = 0;
    if (!read.package.LoadFromStream(str, funcid)) {
      return PackageFileResult::Damaged;
    }
    // One budget serves all blocks: each block's size is subtracted from it, so the help block and
    // every include together stay within kMaxPackageContent.
    std::size_t budget = kMaxPackageContent;
    const auto block = [&str, &budget] {
      const CStream content = str.ReadStreamC(budget);
      budget -= content.Size();
      return QByteArray(reinterpret_cast<const char*>(content.Data()),
                        static_cast<qsizetype>(content.Size()));
    };
    // A help block is present only when the record names a help file; after it comes one block per
    // include, in include order, so includes[i] belongs to s_includes[i].
    if (!read.package.s_helpfile.isEmpty()) {
      read.help = block();
    }
    for (std::size_t i = 0; i < read.package.s_includes.size(); ++i) {
      read.includes.push_back(block());
    }
    file = std::move(read);
    return PackageFileResult::Read;
  } catch (const model::StreamError&) {
    // Data that end early, or any other stream read failure, land here.
    return PackageFileResult::Damaged;
  }
}

QString PackageFileMessage(PackageFileResult result) {
  switch (result) {
    case PackageFileResult::NotAPackage:
      return QStringLiteral("Not a valid extension package.");
    case PackageFileResult::WrongVersion:
      return QStringLiteral("Extension package is not for this version of Vorzel.");
    case PackageFileResult::Damaged:
      return QStringLiteral("An error occurred reading the extension package.");
    case PackageFileResult::Read:
      break;
  }
  // Read has no message and gives an empty string.
  return {};
}

}  // namespace behaviour
