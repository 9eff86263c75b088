/*
 * Keeps the table of installed extension packages and the game's choice of them. The table loads
 * every .ved file from the program and user extension folders, and the names the current game uses
 * live in a CUsedExtensions list set from outside. Current rebuilds a lookup index of visible
 * functions and constants whenever the table's revision or that list changes. Installing reads a
 * .vex file whole, writes the renamed files into a staging folder and swaps them in with renames
 * that can be undone; uninstalling moves files aside the same way. StartPackages sets the folders
 * and the used list before the first load, and AttachPackages hands the project file code
 * callbacks into the one global table.
 */
#include "behaviour/Extension_Packages.h"

#include "behaviour/Action_Library.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <set>

namespace behaviour {

namespace {

using model::CStream;
using platform::Ui;

// The limit on one file name's UTF-8 bytes, against which a package name plus kLongestSuffix is
// checked.
constexpr int kMaxFileNameBytes = 255;
constexpr int kMaxHelpExtension = 16;
// What the longest name derived from a package's adds to it: the help file's "." and extension,
// or an include index below 10^9 and ".lib", and the temporary suffix of a file being written.
constexpr int kLongestSuffix = 1 + kMaxHelpExtension + 7;

// Errors go to the current UI as error messages; callers still return their own failure value.
void ShowError(const QString& text) {
  Ui::Current().Message(text, Ui::MessageKind::Error);
}

// An empty folder stays empty, so the emptiness checks on folders keep working; "ext" becomes
// "ext/", and "ext/" is kept as it is.
QString WithSeparator(const QString& folder) {
  return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

std::optional<QByteArray> ReadBounded(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackageFile) {
    return std::nullopt;
  }
  // Reading one byte past the limit catches a file that grew after the size check.
  QByteArray bytes = file.read(kMaxPackageFile + 1);
  if (bytes.size() > kMaxPackageFile || file.error() != QFile::NoError) {
    return std::nullopt;
  }
  return bytes;
}

// A name read from a package used as a file name in its own folder: a plain name, or nothing.
bool PlainName(const QString& name) {
  // Shares SafePackageName's rules, so a help file name is held to the same length limit and
  // characters as a package name.
  return SafePackageName(name);
}

// "." + up to 16 letters or digits of the help file's extension; empty when it has none, and for
// the extensions of the package's own record, data and libraries.
QString HelpExtension(const QString& helpfile) {
  // "guide.HTML" gives ".HTML", while "manual", "notes.ved" and "a.b-c" give an empty string, the
  // last because of its dash; the exclusions keep a renamed help file from taking the name of the
  // package's record, data file or libraries.
  const qsizetype dot = helpfile.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) {
    return {};
  }
  const QString extension = helpfile.mid(dot + 1);
  if (extension.isEmpty() || extension.size() > kMaxHelpExtension ||
      !std::ranges::all_of(extension,
                           [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }) ||
      QStringList{"ved", "dat", "lib"}.contains(extension, Qt::CaseInsensitive)) {
    return {};
  }
  return QLatin1Char('.') + extension;
}

// A library file the installer named for this package: its name, an include index, ".lib".
bool OwnLibrary(const CExtensionPackage& package, const QString& file) {
  // For package "Foo", "Foo12.lib" matches, while "Foo.lib" has an empty index and "Foobar.lib" a
  // non-digit one, so neither does; the comparison is case-sensitive.
  if (!file.startsWith(package.s_name) || !file.endsWith(QStringLiteral(".lib"))) {
    return false;
  }
  const QString index = file.mid(package.s_name.size(), file.size() - package.s_name.size() - 4);
  return !index.isEmpty() && std::ranges::all_of(index, [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

// The files an installed package owns in its folder, as plain names. Only names the installer
// makes count, whatever its record says: a record cannot claim another package's files.
QStringList OwnFiles(const CExtensionPackage& package) {
  QStringList files{package.s_name + QStringLiteral(".ved"),
                    package.s_name + QStringLiteral(".dat")};
  // The help file counts only when it has the name InstallPackage gives it, the package name plus
  // its extension: "Foo.chm" counts for package Foo, "manual.chm" does not.
  const QString help = package.s_name + HelpExtension(package.s_helpfile);
  if (!package.s_helpfile.isEmpty() && package.s_helpfile == help) {
    files << help;
  }
  QStringList libraries;
  package.LibFiles(libraries);
  for (const QString& library : libraries) {
    // Library names from the record are filtered by the installer's naming pattern rather than
    // taken as they stand.
    if (OwnLibrary(package, library)) {
      files << library;
    }
  }
  return files;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and commit moves it into place, so a failure leaves no
  // partly written file at the path.
  QSaveFile file(path);
  // Owner read and write, and read for group and others, set before any byte is written.
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther) ||
      file.write(bytes) != bytes.size()) {
    // Discards the temporary file after any failed step.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

void CreateUserFolders() {
  QDir().mkpath(UserExtensionsFolder());
  QDir().mkpath(UserLibFolder());
}

QString UserExtensionsFolder() {
  return platform::UserDataFolder() + QStringLiteral("extensions/");
}

QString UserLibFolder() {
  return platform::UserDataFolder() + QStringLiteral("lib/");
}

// With kLongestSuffix at 24 (1 + 16 + 7), a name may have at most 231 UTF-8 bytes, so every name
// derived from it stays within 255; either slash and any control character are refused anywhere in
// the name.
bool SafePackageName(const QString& name) {
  // A leading "." would hide the package's files, "." and ".." would leave its folder.
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')) ||
      name.toUtf8().size() + kLongestSuffix > kMaxFileNameBytes) {
    return false;
  }
  return std::ranges::none_of(name, [](QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 ||
           c.unicode() == 127;
  });
}

// Replaces the write and rename steps that install and uninstall use; an empty member falls back
// to WriteFile or QFile::rename.
void CPackageTable::SetFileSteps(FileSteps steps) {
  m_files = std::move(steps);
}

// Both folders get a trailing slash so that file names can be appended directly.
void CPackageTable::SetFolders(const QString& programExtensions, const QString& userExtensions) {
  m_programFolder = WithSeparator(programExtensions);
  m_userFolder = WithSeparator(userExtensions);
}

// The list is not owned and may be null, which makes every used-list query empty.
void CPackageTable::SetUsedList(model::CUsedExtensions* used) {
  m_used = used;
}

void CPackageTable::LoadInstalledPackages() {
  // Ids restart at 0 on every reload and continue across packages, so no two loaded functions
  // share one.
  m_packages.clear();
  std::int32_t funcid = 0;
  QStringList paths;
  // The program folder is listed before the user folder; a folder that is unset or missing is
  // skipped.
  for (const QString& folder : {m_programFolder, m_userFolder}) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
      continue;
    }
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.ved")}, QDir::Files | QDir::Readable, QDir::Name)) {
      paths << dir.filePath(name);
    }
  }
  // Full paths are ordered ignoring case, with ties broken case-sensitively, so the table order,
  // and with it the ids, does not depend on the file system's listing order.
  std::ranges::stable_sort(paths, [](const QString& a, const QString& b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
  });
  for (const QString& path : paths) {
    CExtensionPackage package;
    // Failure restores the counter, so a rejected package uses up no ids.
    const std::int32_t first = funcid;
    // A record whose name is not its file's would make uninstalling touch other files.
    const bool loaded = package.LoadFromFile(path, funcid) && SafePackageName(package.s_name) &&
                        package.s_name + QStringLiteral(".ved") == QFileInfo(path).fileName();
    // A file Foo.ved holding a record named Bar is reported and skipped just like an unreadable
    // file.
    if (!loaded) {
      ShowError(QStringLiteral("Error loading extension package: ") + path);
      funcid = first;
      continue;
    }
    package.s_installdir = WithSeparator(QFileInfo(path).absolutePath());
    m_packages.push_back(std::move(package));
  }
  // The new revision makes the next query rebuild the index.
  ++m_revision;
}

// Any index outside the table, including FindPackage's -1, gives null.
const CExtensionPackage* CPackageTable::GetPackage(int index) const {
  return index >= 0 && index < PackageCount() ? &m_packages[static_cast<std::size_t>(index)]
                                              : nullptr;
}

// When the same name is installed in both folders, the first one in table order is found.
int CPackageTable::FindPackage(const QString& name) const {
  for (int i = 0; i < PackageCount(); ++i) {
    if (m_packages[static_cast<std::size_t>(i)].s_name == name) {
      return i;
    }
  }
  return -1;
}

QString CPackageTable::PackageName(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_name : QString();
}

QString CPackageTable::PackageDescription(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_description : QString();
}

QString CPackageTable::PackageAuthor(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_author : QString();
}

QString CPackageTable::PackageVersion(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_version : QString();
}

QString CPackageTable::PackageDate(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_date : QString();
}

QString CPackageTable::PackageLicense(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_license : QString();
}

QString CPackageTable::PackageHelpFile(int index) const {
  const CExtensionPackage* package = GetPackage(index);
  return package != nullptr ? package->s_helpfile : QString();
}

// Empty when no used list is attached.
QStringList CPackageTable::UsedNames() const {
  return m_used != nullptr ? m_used->names : QStringList();
}

// Answers from the cached index, so used names with no installed package never count.
bool CPackageTable::IsUsed(int index) const {
  const Index& index_ = Current();
  return std::ranges::find(index_.used, index) != index_.used.end();
}

void CPackageTable::SetUsedNames(const QStringList& names) {
  // The changed flag is raised only when the list really differs.
  if (m_used == nullptr || m_used->names == names) {
    return;
  }
  m_used->names = names;
  m_used->changed = true;
}

void CPackageTable::SetUsed(int index) {
  if (GetPackage(index) == nullptr || IsUsed(index)) {
    return;
  }
  // Table order for the installed ones, the missing ones kept after them.
  std::vector<int> used = Current().used;
  // Used indices {3, 0} plus 1 give the names of 0, 1 and 3 in that order, followed by any used
  // names that are not installed, kept as they were.
  used.push_back(index);
  std::ranges::sort(used);
  QStringList names;
  for (const int i : used) {
    names << PackageName(i);
  }
  for (const QString& name : UsedNames()) {
    if (FindPackage(name) < 0) {
      names << name;
    }
  }
  SetUsedNames(names);
}

void CPackageTable::ClearUsed(int index) {
  if (!IsUsed(index)) {
    return;
  }
  QStringList names = UsedNames();
  // removeAll drops every copy of the name, so a duplicate entry cannot keep the package marked as
  // used.
  names.removeAll(PackageName(index));
  SetUsedNames(names);
}

void CPackageTable::ClearAllUsed() {
  SetUsedNames({});
}

// The index is rebuilt only when the table revision or the used names differ from the cached ones;
// otherwise the cached copy is returned.
const CPackageTable::Index& CPackageTable::Current() const {
  const QStringList names = UsedNames();
  if (m_index.tableRevision == m_revision && m_index.names == names) {
    return m_index;
  }
  Index index;
  index.names = names;
  index.tableRevision = m_revision;
  // A set makes the used indices sorted and free of duplicates.
  std::set<int> used;
  for (const QString& name : names) {
    const int found = FindPackage(name);
    if (found >= 0) {
      used.insert(found);
    }
  }
  index.used.assign(used.begin(), used.end());
  for (const int i : index.used) {
    for (const CExtensionFile& file : m_packages[static_cast<std::size_t>(i)].s_includes) {
      for (const CExtensionFunction& function : file.s_functions) {
        // Hidden functions and constants stay out of the index and so out of every lookup below.
        if (!function.s_hidden) {
          // The first hit wins, as the lookups over the packages in order have it.
          if (!index.functions.contains(function.s_name)) {
            index.functions.insert(function.s_name, &function);
          }
          if (!index.ids.contains(function.s_id)) {
            index.ids.insert(function.s_id, &function);
          }
        }
      }
      for (const CExtensionConstant& constant : file.s_constants) {
        if (!constant.s_hidden) {
          index.constants.insert(constant.s_name);
        }
      }
    }
  }
  // The stored pointers point into m_packages and stay valid until LoadInstalledPackages clears
  // it, which also changes the revision.
  m_index = std::move(index);
  return m_index;
}

bool CPackageTable::IsExtensionFunction(const QString& name) const {
  return Current().functions.contains(name);
}

bool CPackageTable::IsExtensionConstant(const QString& name) const {
  return Current().constants.contains(name);
}

std::int32_t CPackageTable::ExtensionFunctionId(const QString& name) const {
  const auto* function = Current().functions.value(name, nullptr);
  return function != nullptr ? function->s_id : -1;
}

// -100 marks an unknown id; any count below -1 is reported as -1, meaning any number of arguments,
// so a stored -5 returns -1.
std::int32_t CPackageTable::ExtensionFunctionArgCount(std::int32_t id) const {
  const auto* function = Current().ids.value(id, nullptr);
  if (function == nullptr) {
    return -100;
  }
  return std::max(function->s_argcount, -1);
}

QString CPackageTable::ExtensionFunctionHelp(std::int32_t id) const {
  const auto* function = Current().ids.value(id, nullptr);
  return function != nullptr ? function->s_helpline : QString();
}

// Names come in used-package order with hidden ones left out; duplicates across packages are kept
// here, unlike in the index.
QStringList CPackageTable::ExtensionFunctionNames() const {
  QStringList list;
  for (const int i : Current().used) {
    m_packages[static_cast<std::size_t>(i)].FunctionNames(false, list);
  }
  return list;
}

QStringList CPackageTable::ExtensionConstantNames() const {
  QStringList list;
  for (const int i : Current().used) {
    m_packages[static_cast<std::size_t>(i)].ConstantNames(false, list);
  }
  return list;
}

QStringList CPackageTable::ExtensionHelpLines() const {
  QStringList list;
  for (const int i : Current().used) {
    m_packages[static_cast<std::size_t>(i)].HelpLines(false, list);
  }
  return list;
}

QString CPackageTable::HelpPath(int index) const {
  // Only these suffixes, compared ignoring case, give a path; any other suffix, or a name with a
  // folder part, gives an empty string.
  static const QStringList kSafe{"html", "htm", "txt", "pdf", "chm", "rtf", "md"};
  const CExtensionPackage* package = GetPackage(index);
  if (package == nullptr || !PlainName(package->s_helpfile) ||
      !kSafe.contains(QFileInfo(package->s_helpfile).suffix(), Qt::CaseInsensitive)) {
    return {};
  }
  // s_installdir already ends with a separator.
  return package->s_installdir + package->s_helpfile;
}

// Despite the list's name, these are plain file names, and only those matching the installer's
// naming for their package.
QStringList CPackageTable::ExtensionLibraryFiles() const {
  QStringList paths;
  for (const int i : Current().used) {
    const CExtensionPackage& package = m_packages[static_cast<std::size_t>(i)];
    QStringList names;
    package.LibFiles(names);
    for (const QString& name : names) {
      if (OwnLibrary(package, name)) {
        paths << name;
      }
    }
  }
  return paths;
}

// Writes the packages named in `used` and every package they use, directly or further down, each
// only once.
bool CPackageTable::WriteGamePackages(CStream& str, const QStringList& used) const {
  std::set<int> closure;
  std::vector<int> pending;
  for (const QString& name : used) {
    const int index = FindPackage(name);
    // Used names with no installed package are skipped without a message.
    if (index >= 0 && closure.insert(index).second) {
      pending.push_back(index);
    }
  }
  while (!pending.empty()) {
    const int index = pending.back();
    pending.pop_back();
    for (const QString& name : m_packages[static_cast<std::size_t>(index)].s_uses) {
      const int found = FindPackage(name);
      // A missing dependency is reported but does not stop the write.
      if (found < 0) {
        ShowError(QStringLiteral("Cannot find used extension package: ") + name);
      } else if (closure.insert(found).second) {
        pending.push_back(found);
      }
    }
  }
  CStream forms;
  // The set visits packages in table-index order, not in the order they were named.
  for (const int index : closure) {
    const CExtensionPackage& package = m_packages[static_cast<std::size_t>(index)];
    const QString dat = package.s_name + QStringLiteral(".dat");
    QString path;
    // The data file is looked for in the package's own folder first, then in the program and user
    // folders.
    for (const QString& folder : {package.s_installdir, m_programFolder, m_userFolder}) {
      if (!folder.isEmpty() && PlainName(package.s_name) && QFileInfo(folder + dat).isFile()) {
        path = folder + dat;
        break;
      }
    }
    // Failing here returns before str is touched, because all forms are first collected in a
    // separate stream.
    if (path.isEmpty()) {
      ShowError(QStringLiteral("Failed to locate extension data file: ") + dat);
      return false;
    }
    const std::optional<QByteArray> data = ReadBounded(path);
    if (!data) {
      ShowError(QStringLiteral("Failed to save extension data file: ") + dat);
      return false;
    }
    package.SaveToExeStream(forms, *data);
  }
  // The count of packages, then their forms back to back, which ReadGamePackages reads with that
  // same count.
  str.WriteInteger(static_cast<std::int32_t>(closure.size()));
  str.WriteBytes(forms.Data(), forms.Size());
  return true;
}

bool CPackageTable::InstallPackage(const QString& fileName) {
  // A file that cannot be read or is oversize is reported as a damaged package.
  const std::optional<QByteArray> bytes = ReadBounded(fileName);
  RPackageFile read;
  const PackageFileResult result =
      bytes ? ReadPackageFile(*bytes, read) : PackageFileResult::Damaged;
  // A package whose name would fail as a file name is also reported as damaged.
  if (result != PackageFileResult::Read || !SafePackageName(read.package.s_name)) {
    ShowError(PackageFileMessage(result == PackageFileResult::Read ? PackageFileResult::Damaged
                                                                   : result));
    return false;
  }
  CExtensionPackage& package = read.package;
  const QString name = package.s_name;
  const int existing = FindPackage(name);
  // Overwriting an installed package needs the user's yes.
  if (existing >= 0 && !Ui::Current().AskYesNo(
                           QStringLiteral("Extension package ") + name +
                           QStringLiteral(" does already exist. Do you want to overwrite it?"))) {
    return false;
  }
  const auto failed = [] {
    ShowError(QStringLiteral("An error occurred installing the extension package."));
    return false;
  };
  // Packages are only ever installed into the user folder.
  const QString folder = m_userFolder;
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    return failed();
  }
  // An existing package that lives in another folder, such as the program's, is not replaced;
  // canonical paths make differently written forms of one folder compare equal.
  if (const CExtensionPackage* old = GetPackage(existing);
      old != nullptr &&
      QFileInfo(old->s_installdir).canonicalFilePath() != QFileInfo(folder).canonicalFilePath()) {
    ShowError(QStringLiteral("The extension package ") + name +
              QStringLiteral(" belongs to the program and cannot be replaced."));
    return false;
  }

  // The files as they will be named, and what they hold.
  std::vector<std::pair<QString, QByteArray>> files;
  const QString helpExtension = HelpExtension(package.s_helpfile);
  // The help file takes the package's name: guide.chm in package Foo becomes Foo.chm, the name
  // OwnFiles later expects.
  if (!package.s_helpfile.isEmpty()) {
    package.s_helpfile = name + helpExtension;
    files.emplace_back(package.s_helpfile, read.help);
  }
  CStream data;
  // The key is written unscrambled as the first 4 bytes, and Encrypt below starts at offset 4, so
  // a reader can take the key first.
  const std::int32_t key = 3328 + 256 * platform::RandomInt(0, 99) + platform::RandomInt(0, 255);
  data.WriteInteger(key);
  for (std::size_t i = 0; i < package.s_includes.size(); ++i) {
    CExtensionFile& include = package.s_includes[i];
    // Libraries become separate files named with the package name, the include index and .lib,
    // such as Foo2.lib for the third include, and the include's file name is updated to match;
    // every other include goes into the data file as a compressed block, in include order.
    if (include.s_kind == kExtensionLibraryKind) {
      include.s_filename = name + QString::number(i) + QStringLiteral(".lib");
      files.emplace_back(include.s_filename, read.includes[i]);
    } else {
      data.WriteStreamC(
          CStream(read.includes[i].constData(), static_cast<std::size_t>(read.includes[i].size())));
    }
  }
  data.Encrypt(key, 4, 0);
  files.emplace_back(
      name + QStringLiteral(".dat"),
      QByteArray(reinterpret_cast<const char*>(data.Data()), static_cast<qsizetype>(data.Size())));
  // The record is saved after the renames, so it names the files as they are installed.
  CStream record;
  package.SaveToStream(record);
  files.emplace_back(name + QStringLiteral(".ved"),
                     QByteArray(reinterpret_cast<const char*>(record.Data()),
                                static_cast<qsizetype>(record.Size())));

  // No other package may own one of these names.
  QStringList newNames;
  for (const auto& file : files) {
    newNames << file.first;
  }
  // Names are compared ignoring case, so Foo.dat of one package and foo.DAT of another count as a
  // clash.
  for (const CExtensionPackage& other : m_packages) {
    if (other.s_name == name) {
      continue;
    }
    for (const QString& owned : OwnFiles(other)) {
      if (newNames.contains(owned, Qt::CaseInsensitive)) {
        return failed();
      }
    }
  }

  // Everything is written into a staging folder first; the old package's files go aside and
  // come back should moving the new ones in fail.
  QTemporaryDir staging(folder + QStringLiteral(".installing-XXXXXX"));
  // The staging folder sits inside the user folder, so the renames below stay within one folder
  // tree; QTemporaryDir deletes it, together with the old files set aside, when it goes out of
  // scope.
  if (!staging.isValid() || !QDir().mkpath(staging.filePath(QStringLiteral("old")))) {
    return failed();
  }
  for (const auto& [file, content] : files) {
    // A write step set through SetFileSteps replaces WriteFile.
    if (!(m_files.write ? m_files.write : WriteFile)(staging.filePath(file), content)) {
      return failed();
    }
  }
  const auto rename = [this](const QString& from, const QString& to) {
    return m_files.rename ? m_files.rename(from, to) : QFile::rename(from, to);
  };
  std::vector<QString> movedAside;
  std::vector<QString> movedIn;
  // Undo works in reverse: the new files are removed first, then the old ones move back.
  const auto undo = [&] {
    for (const QString& file : movedIn) {
      QFile::remove(folder + file);
    }
    for (const QString& file : movedAside) {
      // What cannot go back stays in the staging folder rather than being lost with it.
      if (!QFile::rename(staging.filePath(QStringLiteral("old/") + file), folder + file)) {
        // Keeping the staging folder keeps any old file that could not be restored.
        staging.setAutoRemove(false);
      }
    }
    return failed();
  };
  // The old package's files, and any left by a package that no longer loads under these
  // names, go aside (no other package owns them: checked above).
  QStringList aside;
  // GetPackage(-1) is null, so a fresh install only sets aside files already lying under the new
  // names.
  if (const CExtensionPackage* old = GetPackage(existing)) {
    aside = OwnFiles(*old);
  }
  for (const QString& file : newNames) {
    if (!aside.contains(file)) {
      aside << file;
    }
  }
  for (const QString& file : aside) {
    // Only files that exist are moved, and movedAside records exactly what undo must restore.
    if (QFileInfo::exists(folder + file)) {
      if (!rename(folder + file, staging.filePath(QStringLiteral("old/") + file))) {
        return undo();
      }
      movedAside.push_back(file);
    }
  }
  for (const auto& file : files) {
    // A target that still exists aborts the install rather than being overwritten.
    if (QFileInfo::exists(folder + file.first) ||
        !rename(staging.filePath(file.first), folder + file.first)) {
      return undo();
    }
    movedIn.push_back(file.first);
  }
  // Reloading rereads the new record from disk and renumbers every function id.
  LoadInstalledPackages();
  return true;
}

bool CPackageTable::UninstallPackage(int index) {
  const CExtensionPackage* package = GetPackage(index);
  if (package == nullptr) {
    return false;
  }
  // A package the current game uses stays installed.
  if (IsUsed(index)) {
    ShowError(QStringLiteral("Cannot uninstall a package that is used by the current game."));
    return false;
  }
  // The canonical path is empty for a folder that no longer exists, which also refuses the
  // uninstall.
  const QString own = QFileInfo(package->s_installdir).canonicalFilePath();
  if (own.isEmpty() || own != QFileInfo(m_userFolder).canonicalFilePath()) {
    ShowError(QStringLiteral("The extension package ") + package->s_name +
              QStringLiteral(" belongs to the program and cannot be uninstalled."));
    return false;
  }
  if (!Ui::Current().AskYesNo(
          QStringLiteral("Uninstalling extension package ") + package->s_name +
          QStringLiteral(". This cannot be undone. Do you want to continue?"))) {
    return false;
  }
  // The files go aside together and are deleted only when all could go; otherwise they come
  // back, and the package stays whole.
  const QString folder = WithSeparator(own);
  // Files move into a temporary folder inside the package folder, which is deleted together with
  // its contents when it goes out of scope at return.
  QTemporaryDir aside(folder + QStringLiteral(".removing-XXXXXX"));
  std::vector<QString> moved;
  bool whole = aside.isValid();
  // Only the names OwnFiles derives are touched, never names taken from the record alone.
  for (const QString& file : OwnFiles(*package)) {
    // After the first failure, the remaining files are left where they are.
    if (!whole || !QFileInfo::exists(folder + file)) {
      continue;
    }
    const bool renamed = m_files.rename ? m_files.rename(folder + file, aside.filePath(file))
                                        : QFile::rename(folder + file, aside.filePath(file));
    if (renamed) {
      moved.push_back(file);
    } else {
      whole = false;
    }
  }
  if (!whole) {
    for (const QString& file : moved) {
      // Moving back uses QFile::rename directly, not the rename step set through SetFileSteps.
      if (!QFile::rename(aside.filePath(file), folder + file)) {
        // A file that cannot go back stays in the kept temporary folder instead of being deleted.
        aside.setAutoRemove(false);
      }
    }
    ShowError(QStringLiteral("An error occurred uninstalling the extension package."));
    return false;
  }
  LoadInstalledPackages();
  return true;
}

CPackageTable& ExtensionPackages() {
  // One table for the whole program, created on the first call.
  static CPackageTable table;
  return table;
}

// The folders and the used list are set before the first load, so that load sees both folders.
void StartPackages(const QString& programFolder, model::CUsedExtensions& used) {
  CreateUserFolders();
  CPackageTable& table = ExtensionPackages();
  table.SetFolders(programFolder + QStringLiteral("extensions"), UserExtensionsFolder());
  table.SetUsedList(&used);
  table.LoadInstalledPackages();
}

// Program folders before user folders, and lib before extensions in each.
TLibraryFolders PackageLibraryFolders(const QString& programFolder) {
  return {programFolder + QStringLiteral("lib"), programFolder + QStringLiteral("extensions"),
          UserLibFolder(), UserExtensionsFolder()};
}

// Reloads the action libraries from the used packages' library files, then signals that the reload
// happened.
void ReloadPackageLibraries(const QString& programFolder) {
  ActionLibraries().ReloadExtensionLibraries(PackageLibraryFolders(programFolder),
                                             ExtensionPackages().ExtensionLibraryFiles());
  LibrariesReloaded();
}

bool ReadGamePackages(CStream& str, std::int32_t count, QStringList& names) {
  // A game form takes at least five 4-byte values: version, name, folder, include count and the
  // data block; this bounds the count.
  constexpr std::size_t kLeastForm = 5 * 4;
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kLeastForm) {
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    CExtensionPackage package;
    QByteArray data;
    // Each package is parsed fully to advance the stream; only its name is kept, and its data file
    // is dropped.
    if (!package.LoadFromExeStream(str, data)) {
      return false;
    }
    names << package.s_name;
  }
  return true;
}

void AttachPackages(model::ProjectFileContext& context, const CPackageTable& table) {
  // Both callbacks hold the table by reference, so the table must outlive the context; the global
  // table from ExtensionPackages does.
  context.isPackageInstalled = [&table](const QString& name) {
    return table.FindPackage(name) >= 0;
  };
  context.writeExeExtensions = [&table](CStream& str, const QStringList& used) {
    return table.WriteGamePackages(str, used);
  };
}

}  // namespace behaviour
