#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace shell {

// Project files of every extension are one kind of document to the desktop: one MIME type,
// named after the program, with a glob for each extension that is free and the project
// file's magic number.
inline constexpr char kProjectMimeType[] = "application/x-vorzel-project";

// ".vz6", ".vzk", ".vz81", in the order they are registered.
const QStringList& ProjectExtensions();

// Whether `folder` or one of its parents holds a CMakeCache.txt, that is, whether an executable
// in `folder` was built there and not installed. Every test program lives in the build tree too.
bool InBuildTree(const QString& folder);

// The extensions of ProjectExtensions() that some other MIME type already claims with a glob
// in one of `dataFolders` (each an XDG data folder such as ~/.local/share or /usr/share). Both
// the compiled database (mime/globs2) and the packages not yet compiled (mime/packages/*.xml)
// count, since a package the user installed a moment ago is a registration too. Our own type
// and our own package are not foreign. Compared case-insensitively, as the desktop matches.
QStringList ForeignExtensions(const QStringList& dataFolders);

// The shared-mime-info package: our type with the magic number and a glob for each of
// `extensions`.
QByteArray MimePackage(const QStringList& extensions);
// The program's icon at `size` x `size` as a PNG file, as the desktop entry's icon theme holds it.
QByteArray ProgramIconPng(int size);
// The desktop entry that opens a project file with the program at `executable` (a full path).
QByteArray DesktopEntry(const QString& executable);

enum class TRegistration {
  BuildTree,  // refused: the program runs from a build tree
  Unchanged,  // both files were already as they would be written
  Written,    // at least one file was written and the updaters were run
  Failed      // a folder or file could not be written
};

// Registers the project file types for the current user: writes `dataHome`/mime/packages/
// vorzel.xml, `dataHome`/applications/vorzel.desktop and its icon in every size of
// kProgramIconSizes under `dataHome`/icons/hicolor, then runs update-mime-database and
// update-desktop-database on those folders, each only if installed and with its output
// discarded. Extensions that ForeignExtensions(`dataFolders`) reports get no glob, so a file
// of another program keeps opening with that program; what the user chose as default
// application (mimeapps.list) is never touched. Files that already hold the right content are
// not rewritten and then nothing is run. Nothing is shown to the user, whatever happens.
TRegistration RegisterFileTypes(const QString& executable, const QString& dataHome,
                                const QStringList& dataFolders);
// The call of the main window's creation: registers the running executable in the user's XDG
// data folder, unless it runs from a build tree.
TRegistration RegisterFileTypes();

}  // namespace shell
