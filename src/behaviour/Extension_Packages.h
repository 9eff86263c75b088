#pragma once

#include "behaviour/Action_Library.h"
#include "behaviour/Extension_Class.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace model {
class CStream;
struct CUsedExtensions;
struct ProjectFileContext;
}  // namespace model

namespace behaviour {

// The per-user folders: the user data folder with "extensions" and "lib" in it, made when
// missing (failures are ignored).
void CreateUserFolders();
QString UserExtensionsFolder();
QString UserLibFolder();

// The installed packages in load order, and which of them the open project uses. The used set is
// the project's own list of names (so names of packages this machine lacks stay in it, unused);
// the table answers from it through an index rebuilt when the list or the table changes.
class CPackageTable {
 public:
  // Where packages are installed: beside the program (read only) and the user's own folder.
  void SetFolders(const QString& programExtensions, const QString& userExtensions);
  const QString& ProgramFolder() const { return m_programFolder; }
  const QString& UserFolder() const { return m_userFolder; }
  // The open project's names; nullptr for none.
  void SetUsedList(model::CUsedExtensions* used);

  // Every "*.ved" of both folders, sorted by path without case, with function ids from 0 in load
  // order. A package that does not load is reported ("Error loading extension package: " +
  // path) and left out, its ids given back.
  void LoadInstalledPackages();

  int PackageCount() const { return static_cast<int>(m_packages.size()); }
  // Nothing for a bad index.
  const CExtensionPackage* GetPackage(int index) const;
  // The first package of exactly this name; -1 when none.
  int FindPackage(const QString& name) const;
  QString PackageName(int index) const;
  QString PackageDescription(int index) const;
  QString PackageAuthor(int index) const;
  QString PackageVersion(int index) const;
  QString PackageDate(int index) const;
  QString PackageLicense(int index) const;
  QString PackageHelpFile(int index) const;

  bool IsUsed(int index) const;
  // The used list stays in table order, names of missing packages after; each change marks the
  // project's section changed.
  void SetUsed(int index);
  void ClearUsed(int index);
  void ClearAllUsed();

  // The game's section after its version: the closure of the used packages over s_uses (a name
  // not installed is reported "Cannot find used extension package: " + name and skipped; cycles
  // end), its count and each package's game form with its ".dat", in table order. False (with
  // the message) when a data file is missing or unreadable; nothing is written then.
  bool WriteGamePackages(model::CStream& str, const QStringList& used) const;

  // Lookups over the used packages, in table order, hidden entries left out. An argument count
  // below -1 counts as any (-1); -100 when no used package has the id.
  bool IsExtensionFunction(const QString& name) const;
  bool IsExtensionConstant(const QString& name) const;
  std::int32_t ExtensionFunctionId(const QString& name) const;
  std::int32_t ExtensionFunctionArgCount(std::int32_t id) const;
  QString ExtensionFunctionHelp(std::int32_t id) const;
  QStringList ExtensionFunctionNames() const;
  QStringList ExtensionConstantNames() const;
  QStringList ExtensionHelpLines() const;
  // The help file of a package as a full path in its folder, when it is a plain name of a kind
  // that is safe to open (html, htm, txt, pdf, chm, rtf, md); empty otherwise.
  QString HelpPath(int index) const;

  // The library file names of the used packages (plain names, found in the package folders).
  QStringList ExtensionLibraryFiles() const;

  // Installs a ".vex" (asking before it replaces a package of the same name) into the user's
  // folder: every file is written into a staging folder first and moved into place only when all
  // are written, so a failure keeps the old package. The table is loaded again and the used set
  // kept. False when nothing was installed (the user was told why, or said No).
  bool InstallPackage(const QString& fileName);
  // Asks, then deletes the package's own files from the user's folder and loads the table
  // again. Refused for a package the project uses or one outside the user's folder.
  bool UninstallPackage(int index);

  // The file steps of installing and uninstalling, so that tests can make any one of them fail
  // (tests run as root, where permissions cannot). The default is the real file system.
  struct FileSteps {
    std::function<bool(const QString& path, const QByteArray& bytes)> write;
    std::function<bool(const QString& from, const QString& to)> rename;
  };
  void SetFileSteps(FileSteps steps);

 private:
  struct Index {
    QStringList names;  // the used list the index was built from
    std::uint64_t tableRevision = 0;
    QHash<QString, const CExtensionFunction*> functions;
    QHash<std::int32_t, const CExtensionFunction*> ids;
    QSet<QString> constants;
    std::vector<int> used;  // the used packages' indexes, table order
  };
  const Index& Current() const;
  QStringList UsedNames() const;
  void SetUsedNames(const QStringList& names);

  QString m_programFolder;
  QString m_userFolder;
  model::CUsedExtensions* m_used = nullptr;
  std::vector<CExtensionPackage> m_packages;
  std::uint64_t m_revision = 1;
  mutable Index m_index;
  FileSteps m_files;
};

// The program's table.
CPackageTable& ExtensionPackages();

// Start-up, in this order: the user's folders, the table over the program's "extensions" and
// the user's, attached to `used` (the open project's list), then the installed packages.
void StartPackages(const QString& programFolder, model::CUsedExtensions& used);
// The folders libraries are loaded from: the program's and the user's.
TLibraryFolders PackageLibraryFolders(const QString& programFolder);
// The action libraries of the packages in use replace those loaded before, and the palettes are
// told (LibrariesReloaded).
void ReloadPackageLibraries(const QString& programFolder);

// The game's packages as the runner reads them: `count` game forms, the names of the packages
// they are for going to `names`. False on a form that is not whole.
bool ReadGamePackages(model::CStream& str, std::int32_t count, QStringList& names);

// Makes `context` read and write a project's and a game's packages through `table`.
void AttachPackages(model::ProjectFileContext& context, const CPackageTable& table);

// The name a package's files are made from is safe as a file name: not empty, not "." or "..",
// no separator, NUL or control character, and short enough for its longest derived name.
bool SafePackageName(const QString& name);

}  // namespace behaviour
