#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace model {
class CStream;
}

namespace behaviour {

// Every record of a package is stored in this version and no other.
inline constexpr std::int32_t kExtensionVersion = 700;
inline constexpr int kExtensionArgTypes = 17;
// An include of this kind is an action library; the runner alone knows the other kinds.
inline constexpr std::int32_t kExtensionLibraryKind = 3;

// Everything read from a package comes from the internet: the readers check every count against
// the bytes that remain and raise model::StreamError on data that end early.

class CExtensionConstant {
 public:
  QString s_name;
  QString s_value;  // the value as source text
  bool s_hidden = false;

  bool LoadFromStream(model::CStream& str);
  void SaveToStream(model::CStream& str) const;
  void SaveToExeStream(model::CStream& str) const;
  bool LoadFromExeStream(model::CStream& str);
};

class CExtensionFunction {
 public:
  CExtensionFunction() { s_argtype.fill(2); }

  QString s_name;     // in the scripting language
  QString s_extname;  // in the external file
  std::int32_t s_kind = 0;
  std::int32_t s_id = -1;  // given at load, unique across the installed packages
  QString s_helpline;
  bool s_hidden = false;
  std::int32_t s_argcount = -1;  // -1: any number
  std::array<std::int32_t, kExtensionArgTypes> s_argtype{};
  std::int32_t s_returntype = 2;

  // Takes the next id from `funcid`, which rises by one.
  bool LoadFromStream(model::CStream& str, std::int32_t& funcid);
  void SaveToStream(model::CStream& str) const;
  void SaveToExeStream(model::CStream& str) const;
  bool LoadFromExeStream(model::CStream& str);
};

// One file of a package: an action library (kind 3) or a file the game uses.
class CExtensionFile {
 public:
  QString s_filename;
  QString s_origname;
  std::int32_t s_kind = 0;
  QString s_init;
  QString s_final;
  std::vector<CExtensionFunction> s_functions;
  std::vector<CExtensionConstant> s_constants;

  bool LoadFromStream(model::CStream& str, std::int32_t& funcid);
  void SaveToStream(model::CStream& str) const;
  void SaveToExeStream(model::CStream& str) const;
  bool LoadFromExeStream(model::CStream& str);

  // Hidden entries are found only with `showhidden`.
  const CExtensionFunction* FunctionFindName(const QString& fname, bool showhidden) const;
  const CExtensionFunction* FunctionFindId(std::int32_t id, bool showhidden) const;
  const CExtensionConstant* ConstantFindName(const QString& fname, bool showhidden) const;
  void FunctionNames(bool showhidden, QStringList& list) const;
  void ConstantNames(bool showhidden, QStringList& list) const;
  // The functions' help lines, then the constants' names.
  void HelpLines(bool showhidden, QStringList& list) const;
};

class CExtensionPackage {
 public:
  CExtensionPackage();

  // Defaults as Clear sets them: folder "temp" + a number below 999, version "1.0", today's
  // date, the free licence.
  QString s_name;
  QString s_folder;
  QString s_version;
  QString s_author;
  QString s_date;
  QString s_license;
  QString s_description;
  QString s_helpfile;  // a file name without folder
  bool s_hidden = false;
  QStringList s_uses;
  std::vector<CExtensionFile> s_includes;
  QString s_installdir;  // not stored

  void Clear();
  // The package record; the help file's name is reduced to its last component.
  bool LoadFromStream(model::CStream& str, std::int32_t& funcid);
  void SaveToStream(model::CStream& str) const;
  // The game's form: the record without editor texts, then the package's data file as stored.
  void SaveToExeStream(model::CStream& str, const QByteArray& dataFile) const;
  bool LoadFromExeStream(model::CStream& str, QByteArray& dataFile);

  // The first hit over the includes in order.
  const CExtensionFunction* FunctionFindName(const QString& fname, bool showhidden) const;
  const CExtensionFunction* FunctionFindId(std::int32_t id, bool showhidden) const;
  const CExtensionConstant* ConstantFindName(const QString& fname, bool showhidden) const;
  void FunctionNames(bool showhidden, QStringList& list) const;
  void ConstantNames(bool showhidden, QStringList& list) const;
  void HelpLines(bool showhidden, QStringList& list) const;

  // An installed ".ved". False when the file is missing, unreadable or not a whole package.
  bool LoadFromFile(const QString& fname, std::int32_t& funcid);
  bool SaveToFile(const QString& fname) const;
  // Adds the file names of the action libraries among the includes.
  void LibFiles(QStringList& list) const;
};

// A ".vex" file read whole: the package and the contents of its help file and includes.
struct RPackageFile {
  CExtensionPackage package;
  QByteArray help;
  std::vector<QByteArray> includes;
};

enum class PackageFileResult { Read, NotAPackage, WrongVersion, Damaged };
inline constexpr std::int32_t kPackageFileMagic = 1234321;
inline constexpr std::int32_t kPackageFileVersion = 701;
// Package files larger than this are refused before they are read, and the contents of one may
// not inflate to more than kMaxPackageContent together.
inline constexpr qint64 kMaxPackageFile = qint64{64} * 1024 * 1024;
inline constexpr std::size_t kMaxPackageContent = std::size_t{256} * 1024 * 1024;

// Reads everything before anything is used: magic, version, the key, the unscrambled record,
// the help block and one block per include. Function ids start at 0.
PackageFileResult ReadPackageFile(const QByteArray& bytes, RPackageFile& file);
// The message of a failed read.
QString PackageFileMessage(PackageFileResult result);

}  // namespace behaviour
