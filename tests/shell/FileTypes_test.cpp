/*
 * Checks that RegisterFileTypes writes a shared-mime-info package, a desktop entry and program
 * icons into a given data folder, and that it leaves out any project extension another type claims
 * in the listed data folders. The helpers build the paths of the two written files and write
 * one-type packages that play the part of other programs. Each test starts from a fresh folder, so
 * no run sees what an earlier one wrote. The last tests cover a data folder that cannot be written
 * and the build-tree check that keeps test programs from registering anything.
 */
#include "shell/FileTypes.h"

#include "shell/Vorzel_Icons.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace shell {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The package written when nothing else claims an extension: one type with a magic rule at offset
// 0 and all three globs. It is compared byte for byte with the written file.
constexpr char kAllTypesPackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-vorzel-project\">\n"
    "    <comment>Vorzel File</comment>\n"
    "    <magic priority=\"50\">\n"
    "      <match type=\"little32\" offset=\"0\" value=\"1234321\"/>\n"
    "    </magic>\n"
    "    <glob pattern=\"*.vz6\"/>\n"
    "    <glob pattern=\"*.vzk\"/>\n"
    "    <glob pattern=\"*.vz81\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// The folder and the relative part are joined with no separator, so `dataHome` must already end in
// one, as the fresh folders used here do.
QString PackageFile(const QString& dataHome) {
  return dataHome + QStringLiteral("mime/packages/vorzel.xml");
}

QString DesktopFile(const QString& dataHome) {
  return dataHome + QStringLiteral("applications/vorzel.desktop");
}

// Creates the parent folder first so the write has somewhere to go. The package claims the single
// `glob` for `type`, which is all ForeignExtensions needs to see a claim.
void WritePackage(const QString& fileName, const QByteArray& type, const QByteArray& glob) {
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  WriteWholeFile(fileName,
                 "<?xml version=\"1.0\"?>\n"
                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                 "  <mime-type type=\"" +
                     type + "\"><glob pattern=\"" + glob +
                     "\"/></mime-type>\n"
                     "</mime-info>\n");
}

// The third argument lists the folders searched for other programs' claims. Passing only the empty
// `dataHome` means nothing is foreign, so all three globs must appear.
TEST(FileTypes, WritesThePackageAndTheDesktopEntryIntoTheDataFolder) {
  const QString dataHome = FreshFolder();
  EXPECT_EQ(RegisterFileTypes(QStringLiteral("/opt/vorzel/bin/vorzel"), dataHome, {dataHome}),
            TRegistration::Written);

  EXPECT_EQ(ReadWholeFile(PackageFile(dataHome)), QByteArray(kAllTypesPackage));
  EXPECT_EQ(ReadWholeFile(DesktopFile(dataHome)),
            QByteArray("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Vorzel\n"
                       "Comment=Make two-dimensional games\n"
                       "Icon=vorzel\n"
                       "TryExec=/opt/vorzel/bin/vorzel\n"
                       "Exec=\"/opt/vorzel/bin/vorzel\" %f\n"
                       "MimeType=application/x-vorzel-project;\n"
                       "Categories=Development;\n"
                       "Terminal=false\n"));
  // The entry's icon, as the program shows it in its windows.
  for (const int size : kProgramIconSizes) {
    // The size appears twice in the path through the repeated %1, for example 48 gives "48x48".
    const QImage icon(dataHome + QStringLiteral("icons/hicolor/%1x%1/apps/vorzel.png").arg(size));
    ASSERT_EQ(icon.size(), QSize(size, size));
    // Both images are converted to one pixel format first, so the format the PNG loads in does not
    // affect the comparison.
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32),
              ProgramImage(size).convertToFormat(QImage::Format_ARGB32));
  }
}

// A second call with the same program and folders must report Unchanged. Moving the program
// changes the Exec line, so the next call writes again.
TEST(FileTypes, RewritesOnlyWhatChanged) {
  const QString dataHome = FreshFolder();
  const QString program = QStringLiteral("/opt/vorzel/bin/vorzel");
  ASSERT_EQ(RegisterFileTypes(program, dataHome, {dataHome}), TRegistration::Written);
  EXPECT_EQ(RegisterFileTypes(program, dataHome, {dataHome}), TRegistration::Unchanged);

  // The program moved: the entry follows it.
  EXPECT_EQ(RegisterFileTypes(QStringLiteral("/usr/bin/vorzel"), dataHome, {dataHome}),
            TRegistration::Written);
  // Only the desktop entry's Exec line is checked. The package does not depend on where the
  // program lives.
  EXPECT_TRUE(ReadWholeFile(DesktopFile(dataHome)).contains("Exec=\"/usr/bin/vorzel\" %f\n"));
}

// The cases show two layers of escaping. TryExec only gets the desktop string escapes: a backslash
// is doubled and a newline becomes \n. Exec also quotes the program for the command line: % is
// doubled, and $, " and ` get a backslash that the string layer then doubles. A space needs only
// the quotes.
TEST(FileTypes, QuotesTheProgramInTheExecKey) {
  const struct {
    const char* program;
    const char* tryExec;
    const char* exec;
  } cases[] = {
      {"/home/ann/My Games/vorzel", "TryExec=/home/ann/My Games/vorzel\n",
       "Exec=\"/home/ann/My Games/vorzel\" %f\n"},
      {"/opt/100%/vorzel", "TryExec=/opt/100%/vorzel\n", "Exec=\"/opt/100%%/vorzel\" %f\n"},
      {"/opt/$HOME/vorzel", "TryExec=/opt/$HOME/vorzel\n", "Exec=\"/opt/\\\\$HOME/vorzel\" %f\n"},
      {"/opt/a\"b`c/vorzel", "TryExec=/opt/a\"b`c/vorzel\n",
       "Exec=\"/opt/a\\\\\"b\\\\`c/vorzel\" %f\n"},
      {"/opt/back\\slash/vorzel", "TryExec=/opt/back\\\\slash/vorzel\n",
       "Exec=\"/opt/back\\\\\\\\slash/vorzel\" %f\n"},
      {"/opt/line\nbreak/vorzel", "TryExec=/opt/line\\nbreak/vorzel\n",
       "Exec=\"/opt/line\\nbreak/vorzel\" %f\n"},
  };
  // Worked example: "/opt/$HOME/vorzel" first becomes "/opt/\$HOME/vorzel" inside quotes. The
  // string escape then doubles that backslash, so the entry holds "/opt/\\$HOME/vorzel".
  for (const auto& c : cases) {
    const QByteArray entry = DesktopEntry(QString::fromUtf8(c.program));
    EXPECT_TRUE(entry.contains(c.tryExec)) << c.program << "\n" << entry.toStdString();
    EXPECT_TRUE(entry.contains(c.exec)) << c.program << "\n" << entry.toStdString();
  }
}

// Each case writes one compiled globs2 file into a second folder standing for a system folder.
// ForeignExtensions compares the extension without regard to case, ignores the flags field, and
// does not count our own type. It also ignores patterns that are not exactly "*" plus the
// extension, and lines it cannot parse.
TEST(FileTypes, LeavesExtensionsOfOtherProgramsAlone) {
  const struct {
    const char* title;
    const char* place;  // under a system data folder
    QByteArray content;
    QStringList foreign;
  } cases[] = {
      {"compiled glob of another type",
       "mime/globs2",
       "# comment\n50:application/x-other:*.vzk\n50:text/plain:*.txt\n",
       {".vzk"}},
      {"other case", "mime/globs2", "50:application/x-other:*.VZ81\n", {".vz81"}},
      {"with flags", "mime/globs2", "60:application/x-other:*.vz6:cs\n", {".vz6"}},
      {"our own compiled glob", "mime/globs2", "50:application/x-vorzel-project:*.vzk\n", {}},
      {"near misses",
       "mime/globs2",
       "50:application/x-other:*.vzkx\n50:application/x-other:vzk\n50:broken\n",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const QString dataHome = FreshFolder();
    const QString system = FreshFolder();
    QDir().mkpath(system + QStringLiteral("mime"));
    WriteWholeFile(system + QLatin1String(c.place), c.content);

    // The result is given in the project's own lower-case spelling. For example, "*.VZ81" yields
    // ".vz81".
    EXPECT_EQ(ForeignExtensions({dataHome, system}), c.foreign);
    ASSERT_EQ(RegisterFileTypes(QStringLiteral("/usr/bin/vorzel"), dataHome, {dataHome, system}),
              TRegistration::Written);
    const QByteArray package = ReadWholeFile(PackageFile(dataHome));
    // Each project extension must be written as a glob exactly when no other type claims it.
    for (const QString& extension : ProjectExtensions()) {
      const QByteArray glob = "<glob pattern=\"*" + extension.toUtf8() + "\"/>";
      EXPECT_EQ(package.contains(glob), !c.foreign.contains(extension)) << extension.toStdString();
    }
    // The magic stays: it claims no extension, and a file named .vzk of the other program is
    // still matched by its glob first.
    EXPECT_TRUE(package.contains("value=\"1234321\""));
    // The other folder is only read: its globs2 must be byte-for-byte as written.
    EXPECT_EQ(ReadWholeFile(system + QLatin1String(c.place)), c.content);
  }
}

// An uncompiled package in the user's own packages folder counts as a claim. Our own package is
// not counted, even though it claims all three extensions.
TEST(FileTypes, APackageTheUserInstalledButDidNotCompileCounts) {
  const QString dataHome = FreshFolder();
  WritePackage(dataHome + QStringLiteral("mime/packages/other.xml"), "application/x-other",
               "*.vz6");
  // Our own package of an earlier start claims all three, and is no registration of another.
  WriteWholeFile(PackageFile(dataHome), kAllTypesPackage);

  EXPECT_EQ(ForeignExtensions({dataHome}), QStringList{QStringLiteral(".vz6")});
  ASSERT_EQ(RegisterFileTypes(QStringLiteral("/usr/bin/vorzel"), dataHome, {dataHome}),
            TRegistration::Written);
  // Only the claimed ".vz6" is dropped. The other globs stay in the rewritten package.
  EXPECT_FALSE(ReadWholeFile(PackageFile(dataHome)).contains("*.vz6"));
  EXPECT_TRUE(ReadWholeFile(PackageFile(dataHome)).contains("*.vz81"));
}

// Runs the real update-mime-database, so it is skipped where that tool is missing. The compiled
// globs2 lines have the form weight:type:pattern, so the leading colon in each expectation matches
// any weight.
TEST(FileTypes, TheDesktopDatabaseSeesOurTypeAndKeepsTheOtherOne) {
  if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
    GTEST_SKIP() << "update-mime-database is not installed";
  }
  const QString dataHome = FreshFolder();
  WritePackage(dataHome + QStringLiteral("mime/packages/other.xml"), "application/x-other",
               "*.vzk");
  ASSERT_EQ(RegisterFileTypes(QStringLiteral("/usr/bin/vorzel"), dataHome, {dataHome}),
            TRegistration::Written);

  const QByteArray globs = ReadWholeFile(dataHome + QStringLiteral("mime/globs2"));
  // Our type keeps the two extensions nobody else wants. The other package's ".vzk" stays with the
  // other type and is not claimed by ours as well.
  EXPECT_TRUE(globs.contains(":application/x-vorzel-project:*.vz81\n")) << globs.toStdString();
  EXPECT_TRUE(globs.contains(":application/x-vorzel-project:*.vz6\n"));
  EXPECT_TRUE(globs.contains(":application/x-other:*.vzk\n"));
  EXPECT_FALSE(globs.contains(":application/x-vorzel-project:*.vzk"));
  // The compiled magic holds the number as a project file starts with it.
  EXPECT_TRUE(ReadWholeFile(dataHome + QStringLiteral("mime/magic"))
                  .contains(QByteArray("\x91\xD5\x12\x00", 4)));
}

// A plain file named "mime" is in the place of a folder, so the package cannot be written. The
// result must be Failed, and no desktop entry may exist afterwards.
TEST(FileTypes, FailsWhenTheDataFolderCannotBeWritten) {
  const QString dataHome = FreshFolder();
  WriteWholeFile(dataHome + QStringLiteral("mime"), "a file where a folder belongs");
  EXPECT_EQ(RegisterFileTypes(QStringLiteral("/usr/bin/vorzel"), dataHome, {dataHome}),
            TRegistration::Failed);
  EXPECT_FALSE(QFile::exists(DesktopFile(dataHome)));
}

// A folder counts as a build tree when it, or a folder above it, holds a CMakeCache.txt. The
// trailing slash and the nested "sub" are accepted, while "installed/bin", which has no such file
// above it, is not.
TEST(FileTypes, RecognisesABuildTree) {
  const QString root = FreshFolder();
  QDir().mkpath(root + QStringLiteral("build/bin/sub"));
  QDir().mkpath(root + QStringLiteral("installed/bin"));
  WriteWholeFile(root + QStringLiteral("build/CMakeCache.txt"), "");

  EXPECT_TRUE(InBuildTree(root + QStringLiteral("build")));
  EXPECT_TRUE(InBuildTree(root + QStringLiteral("build/bin/")));
  EXPECT_TRUE(InBuildTree(root + QStringLiteral("build/bin/sub")));
  EXPECT_FALSE(InBuildTree(root + QStringLiteral("installed/bin")));
}

TEST(FileTypes, ATestProgramRegistersNothing) {
  // Test programs are built in the build tree, as the program is during development.
  EXPECT_EQ(RegisterFileTypes(), TRegistration::BuildTree);
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  EXPECT_FALSE(QFile::exists(dataHome + QStringLiteral("/mime/packages/vorzel.xml")));
  EXPECT_FALSE(QFile::exists(dataHome + QStringLiteral("/applications/vorzel.desktop")));
}

}  // namespace
}  // namespace shell
