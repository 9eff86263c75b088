/*
 * Tests reading extension package files and the CPackageTable that installs, loads, looks up,
 * uninstalls and writes packages into games. Package files are built in memory by package_writer
 * from Package descriptions. The fixture gives each test fresh program and user folders, a
 * used-extensions list, and a recording UI that records messages and answers yes/no questions as
 * told. Checks look at the files left in the user folder, the messages shown, function ids and
 * lookups, and whether the old install stays whole when any file step fails.
 */
#include "behaviour/Extension_Packages.h"
#include "behaviour/Package_Writer.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

using model::CStream;
using package_writer::Constant;
using package_writer::Function;
using package_writer::Include;
using package_writer::Package;
using package_writer::PackageFile;
using package_writer::Simple;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// A package with three includes. The first holds three functions: fx_secret is marked hidden, and
// fx_any has a count of -7 and a return type of 9, both outside the accepted ranges. It also holds
// two constants, one hidden, and 3000 bytes of content. The second is a library include of kind 3,
// and the third holds one more function.
Package Effects() {
  Package p;
  p.name = QStringLiteral("Effects");
  p.helpfile = QStringLiteral("C:\\docs\\effects.html");
  p.help = "<html>help</html>";
  Include dll;
  dll.filename = QStringLiteral("effects.dll");
  dll.functions = {{"fx_blur", "Blur", 1, "fx_blur(radius)", false, 1, 2},
                   {"fx_secret", "Secret", 1, "fx_secret()", true, 0, 2},
                   {"fx_any", "Any", 1, "fx_any(...)", false, -7, 9}};
  dll.constants = {{"FX_MAX", "10", false}, {"FX_HIDDEN", "1", true}};
  dll.content = QByteArray(3000, 'd');
  Include library;
  library.filename = QStringLiteral("effects.lib");
  library.kind = 3;
  library.content = "library bytes";
  Include gml;
  gml.filename = QStringLiteral("more.gml");
  gml.functions = {{"fx_more", "more", 2, "fx_more(a, b)", false, 2, 1}};
  gml.content = "code";
  p.includes = {dll, library, gml};
  return p;
}

TEST(PackageFile, AWholePackageIsReadWithItsHelpAndIncludes) {
  RPackageFile file;
  // This reads from bytes only, with no table or folders involved.
  ASSERT_EQ(ReadPackageFile(PackageFile(Effects()), file), PackageFileResult::Read);
  const CExtensionPackage& p = file.package;
  EXPECT_EQ(p.s_name, QStringLiteral("Effects"));
  // The stored Windows path keeps only its last part.
  EXPECT_EQ(p.s_helpfile, QStringLiteral("effects.html")) << "reduced to its name";
  EXPECT_EQ(file.help, QByteArray("<html>help</html>"));
  ASSERT_EQ(file.includes.size(), 3U);
  EXPECT_EQ(file.includes[0], QByteArray(3000, 'd'));
  ASSERT_EQ(p.s_includes.size(), 3U);
  EXPECT_EQ(p.s_includes[0].s_functions[2].s_returntype, 2) << "outside 1..2 becomes 2";
  // Ids run over all functions in include order, hidden ones too: fx_blur 0, fx_secret 1, fx_any
  // 2, fx_more 3.
  EXPECT_EQ(p.s_includes[2].s_functions[0].s_id, 3) << "ids count every function in order";
  QStringList libraries;
  // Only the include of kind 3 counts as a library.
  p.LibFiles(libraries);
  EXPECT_EQ(libraries, QStringList{QStringLiteral("effects.lib")});
  // Lookups: hidden entries only on request, the first hit over the includes.
  EXPECT_EQ(p.FunctionFindName(QStringLiteral("fx_secret"), false), nullptr);
  EXPECT_NE(p.FunctionFindName(QStringLiteral("fx_secret"), true), nullptr);
  EXPECT_EQ(p.FunctionFindId(3, false)->s_name, QStringLiteral("fx_more"));
  EXPECT_NE(p.ConstantFindName(QStringLiteral("FX_MAX"), false), nullptr);
  QStringList lines;
  // With false, hidden entries are skipped. That leaves, in include order, the help of each
  // visible function and the name of each visible constant.
  p.HelpLines(false, lines);
  EXPECT_EQ(lines, (QStringList{"fx_blur(radius)", "fx_any(...)", "FX_MAX", "fx_more(a, b)"}));
}

TEST(PackageFile, BadFilesAreRefusedWithTheirMessage) {
  const QByteArray good = PackageFile(Effects());
  // Each copy damages one part of the header: byte 0, the low byte of the version at byte 4, or
  // bytes 8 and 11, which carry the key.
  QByteArray magic = good;
  magic[0] = 'x';
  QByteArray version = good;
  version[4] = static_cast<char>(702 & 0xFF);
  QByteArray badKey = good;
  badKey[8] = static_cast<char>(0xFF);
  badKey[11] = static_cast<char>(0x7F);
  const struct {
    const char* name;
    QByteArray bytes;
    PackageFileResult result;
  } rows[] = {
      {"no magic", magic, PackageFileResult::NotAPackage},
      {"another version", version, PackageFileResult::WrongVersion},
      {"a key outside the tables", badKey, PackageFileResult::Damaged},
      {"empty", QByteArray(), PackageFileResult::Damaged},
      {"just the header", good.left(12), PackageFileResult::Damaged},
  };
  for (const auto& row : rows) {
    RPackageFile file;
    EXPECT_EQ(ReadPackageFile(row.bytes, file), row.result) << row.name;
  }
  EXPECT_EQ(PackageFileMessage(PackageFileResult::NotAPackage),
            QStringLiteral("Not a valid extension package."));
  EXPECT_EQ(PackageFileMessage(PackageFileResult::WrongVersion),
            QStringLiteral("Extension package is not for this version of Vorzel."));
  EXPECT_EQ(PackageFileMessage(PackageFileResult::Damaged),
            QStringLiteral("An error occurred reading the extension package."));
  // Cut anywhere, the file is refused as damaged, never half read.
  for (qsizetype cut = 12; cut < good.size(); cut += 1 + good.size() / 200) {
    RPackageFile file;
    EXPECT_EQ(ReadPackageFile(good.left(cut), file), PackageFileResult::Damaged) << cut;
  }
  // A small file whose blocks would inflate past what a package may hold is refused.
  Package bomb = Simple(QStringLiteral("Bomb"), QStringLiteral("f"));
  // One byte past kMaxPackageContent of zeros compresses to under 1 MiB, so only the inflated size
  // can be the reason it is refused.
  bomb.includes[0].content = QByteArray(static_cast<qsizetype>(kMaxPackageContent) + 1, '\0');
  const QByteArray bombFile = PackageFile(bomb);
  EXPECT_LT(bombFile.size(), 1024 * 1024);
  RPackageFile exploded;
  EXPECT_EQ(ReadPackageFile(bombFile, exploded), PackageFileResult::Damaged);
  // Counts larger than the data are refused before anything is allocated.
  for (const std::int32_t count : {-1, 1000000, 0x7FFFFFFF}) {
    Package p = Simple(QStringLiteral("Counts"), QStringLiteral("f"));
    p.includeCount = count;
    RPackageFile file;
    EXPECT_EQ(ReadPackageFile(PackageFile(p), file), PackageFileResult::Damaged) << count;
  }
}

class PackageTable : public ::testing::Test {
 protected:
  // Binds the table to this test's folders and used list before any test body runs.
  PackageTable() {
    m_table.SetFolders(m_program, m_user);
    m_table.SetUsedList(&m_used);
  }

  bool Install(const Package& p) {
    // Each install reads from its own new folder, so one source file never overwrites another.
    const QString file = FreshFolder() + QStringLiteral("package.vex");
    WriteWholeFile(file, PackageFile(p));
    return m_table.InstallPackage(file);
  }

  QStringList UserFiles() const {
    // Hidden files and folders are listed too, sorted by name, so any leftover temporary file or
    // folder makes a comparison fail.
    return QDir(m_user).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
  }

  platform::RecordingUi m_ui;
  // Installed for the fixture's lifetime; declared after m_ui so it goes away first.
  platform::ScopedUi m_installed{m_ui};
  QString m_program = FreshFolder();
  QString m_user = FreshFolder();
  model::CUsedExtensions m_used;
  CPackageTable m_table;
};

TEST_F(PackageTable, InstallWritesThePackagesOwnFilesAndLoadsIt) {
  ASSERT_TRUE(Install(Effects())) << m_ui.Messages().join('\n').toStdString();
  // The library is include 1, so its file is Effects1.lib. The help keeps the ".html" of its
  // stored name.
  EXPECT_EQ(UserFiles(),
            (QStringList{"Effects.dat", "Effects.html", "Effects.ved", "Effects1.lib"}));
  // The record is written with mode 0644.
  EXPECT_EQ(QFileInfo(m_user + "Effects.ved").permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  ASSERT_EQ(m_table.PackageCount(), 1);
  EXPECT_EQ(m_table.PackageHelpFile(0), QStringLiteral("Effects.html"));
  EXPECT_EQ(ReadWholeFile(m_user + "Effects1.lib"), QByteArray("library bytes"));
  EXPECT_EQ(m_table.GetPackage(0)->s_installdir, m_user);

  // The data file holds the includes that are no library, in order, under its key.
  CStream data(ReadWholeFile(m_user + "Effects.dat").constData(),
               static_cast<std::size_t>(QFileInfo(m_user + "Effects.dat").size()));
  const std::int32_t key = data.ReadInteger();
  // The test checks only that the key lies within this range.
  EXPECT_GE(key, 3328);
  EXPECT_LT(key, 3328 + 256 * 100);
  data.Decrypt(key, 4, 0);
  EXPECT_EQ(package_writer::Bytes(data.ReadStreamC()), QByteArray(3000, 'd'));
  EXPECT_EQ(package_writer::Bytes(data.ReadStreamC()), QByteArray("code"));
  // Exactly the DLL and GML contents, in that order, with nothing after them.
  EXPECT_EQ(data.Remaining(), 0U);
}

// Install reloads the table each time. Packages are sorted without regard to case, and function
// ids run from 0 in table order across packages.
TEST_F(PackageTable, IdsFollowLoadOrderAcrossPackagesAndStartAgainAtEveryLoad) {
  ASSERT_TRUE(Install(Simple("Beta", "b_one")));
  ASSERT_TRUE(Install(Simple("alpha", "a_one")));
  ASSERT_EQ(m_table.PackageCount(), 2);
  EXPECT_EQ(m_table.PackageName(0), QStringLiteral("alpha")) << "sorted without case";
  EXPECT_EQ(m_table.GetPackage(0)->s_includes[0].s_functions[0].s_id, 0);
  EXPECT_EQ(m_table.GetPackage(1)->s_includes[0].s_functions[0].s_id, 1);
  // Loading again numbers the ids afresh from 0, giving the same ids.
  m_table.LoadInstalledPackages();
  EXPECT_EQ(m_table.GetPackage(1)->s_includes[0].s_functions[0].s_id, 1);

  // A package that does not load is reported and lends no name and no id.
  WriteWholeFile(m_user + "Broken.ved", "not a package");
  ASSERT_TRUE(Install(Simple("gamma", "g_one")));
  EXPECT_EQ(m_ui.Messages().filter(QStringLiteral("Error loading extension package: ")).size(), 1);
  ASSERT_EQ(m_table.PackageCount(), 3);
  EXPECT_EQ(m_table.FindPackage(QStringLiteral("gamma")), 2);
  EXPECT_EQ(m_table.GetPackage(2)->s_includes[0].s_functions[0].s_id, 2);
}

TEST_F(PackageTable, OverwritingAsksAndNoLeavesEverything) {
  ASSERT_TRUE(Install(Effects()));
  const QByteArray ved = ReadWholeFile(m_user + "Effects.ved");
  // Answering "no" to the overwrite question leaves the existing record byte for byte.
  m_ui.ReplyYesNo(false);
  EXPECT_FALSE(Install(Simple("Effects", "other")));
  EXPECT_EQ(
      m_ui.Questions(),
      QStringList{"Extension package Effects does already exist. Do you want to overwrite it?"});
  EXPECT_EQ(ReadWholeFile(m_user + "Effects.ved"), ved);

  m_ui.ReplyYesNo(true);
  ASSERT_TRUE(Install(Simple("Effects", "other")));
  // The new package has no library and no help, so only its .dat and .ved remain.
  EXPECT_EQ(UserFiles(), (QStringList{"Effects.dat", "Effects.ved"})) << "the old files are gone";
  EXPECT_TRUE(m_table.GetPackage(0)->FunctionFindName(QStringLiteral("other"), false));
}

// A failure at each file step in turn: the old package stays as it was, and nothing is left
// in the folder but its files.
TEST_F(PackageTable, AFailedInstallOrUninstallKeepsTheOldPackageWhole) {
  ASSERT_TRUE(Install(Effects()));
  const QStringList before = UserFiles();
  const QByteArray ved = ReadWholeFile(m_user + "Effects.ved");
  Package next = Effects();
  next.includes[0].content = "new";
  int steps = 0;
  int failAt = 0;
  // The step numbered failAt reports failure, and every other step succeeds. Once failAt is past
  // the last step, the install completes and the loop ends.
  const auto counted = [&steps, &failAt] { return ++steps != failAt; };
  m_table.SetFileSteps({[&](const QString& path, const QByteArray& bytes) {
                          // Short-circuiting means the failing step writes nothing.
                          return counted() && (testing_support::WriteWholeFile(path, bytes), true);
                        },
                        [&](const QString& from, const QString& to) {
                          return counted() && QFile::rename(from, to);
                        }});
  // Tries a failure at step 1, 2, 3 and so on. Each failed attempt must give exactly one message
  // and leave the folder and the old record unchanged.
  for (failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    steps = 0;
    m_ui.Clear();
    m_ui.ReplyYesNo(true);
    if (Install(next)) {
      break;
    }
    EXPECT_EQ(m_ui.Messages(),
              QStringList{QStringLiteral("An error occurred installing the extension package.")});
    EXPECT_EQ(UserFiles(), before);
    EXPECT_EQ(ReadWholeFile(m_user + "Effects.ved"), ved);
  }
  // The install succeeds only once failAt exceeds the number of steps, so more than ten steps took
  // place.
  EXPECT_GT(failAt, 10) << "four files written, four moved aside, four moved in";
  EXPECT_EQ(UserFiles(), before);

  // Uninstall is tried the same way. Until it succeeds, all files and the table entry stay, and
  // afterwards the folder is empty.
  for (failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    steps = 0;
    m_ui.Clear();
    m_ui.ReplyYesNo(true);
    if (m_table.UninstallPackage(0)) {
      break;
    }
    EXPECT_EQ(UserFiles(), before);
    EXPECT_EQ(m_table.PackageCount(), 1);
  }
  EXPECT_EQ(UserFiles(), QStringList());
}

TEST_F(PackageTable, UnsafeNamesAndNamesAnotherPackageOwnsAreRefused) {
  // Refused names include empty, dot names, names with a leading dot, path separators, a tab and
  // DEL. Each is reported as a damaged package.
  for (const char* name : {"", ".", "..", ".hidden", "a/b", "a\\b", "tab\there", "del\x7f"}) {
    m_ui.Clear();
    EXPECT_FALSE(Install(Simple(QString::fromUtf8(name), "f"))) << name;
    EXPECT_EQ(m_ui.Messages(),
              QStringList{QStringLiteral("An error occurred reading the extension package.")});
  }
  // A 250-character name is refused too, and none of the failed installs leaves a file.
  EXPECT_FALSE(Install(Simple(QString(250, 'n'), "f")));
  EXPECT_EQ(UserFiles(), QStringList());
  // "A1" would write "A10.lib", which package "A" owns as the library of its include 10.
  Package a = Simple("A", "fa");
  Include library;
  library.kind = 3;
  library.filename = "x.lib";
  // Package A gets twelve includes, so its library is include 11 and is written as A11.lib. A1's
  // library is include 1, which also gives A11.lib.
  for (int i = 0; i < 10; ++i) {
    a.includes.push_back(Simple("A", "f").includes[0]);
  }
  a.includes.push_back(library);
  ASSERT_TRUE(Install(a));
  ASSERT_TRUE(QFileInfo::exists(m_user + "A11.lib"));
  Package a1 = Simple("A1", "f1");
  a1.includes.push_back(library);
  a1.includes.back().filename = "y.lib";
  m_ui.Clear();
  // Installing A1 must fail, because that file belongs to package A.
  EXPECT_FALSE(Install(a1));
}

// Installed records are untrusted too: one whose name is not its file's is left out, and one
// that lists another package's files as its own cannot make uninstalling take them.
TEST_F(PackageTable, HostileInstalledRecordsTouchNothingOutsideTheirOwnFiles) {
  ASSERT_TRUE(Install(Simple("Other", "o")));
  // This record's name "../Other" does not match its file name evil.ved.
  Package evil = Simple("../Other", "e");
  WriteWholeFile(m_user + "evil.ved", package_writer::Bytes(package_writer::Record(evil)));
  Package thief = Simple("Thief", "t");
  Include stolen;
  stolen.kind = 3;
  // Thief lists Other's data file as a library and Other's record as its help.
  stolen.filename = "Other.dat";
  thief.includes.push_back(stolen);
  thief.helpfile = "Other.ved";
  WriteWholeFile(m_user + "Thief.ved", package_writer::Bytes(package_writer::Record(thief)));
  m_ui.Clear();
  m_table.LoadInstalledPackages();
  EXPECT_EQ(m_ui.Messages(),
            QStringList{"Error loading extension package: " + m_user + "evil.ved"});
  ASSERT_EQ(m_table.FindPackage("Thief"), 1);
  m_table.SetUsed(1);
  // Thief is used, yet its library does not carry its own name, so it is not offered.
  EXPECT_EQ(m_table.ExtensionLibraryFiles(), QStringList()) << "no library of another name";
  EXPECT_EQ(m_table.HelpPath(1), QString()) << "a record's help file is not opened";
  m_table.ClearUsed(1);
  m_ui.ReplyYesNo(true);
  // Uninstalling Thief removes only its own files, leaving the files it listed and the rejected
  // evil.ved.
  ASSERT_TRUE(m_table.UninstallPackage(1));
  EXPECT_TRUE(QFileInfo::exists(m_user + "Other.dat"));
  EXPECT_TRUE(QFileInfo::exists(m_user + "Other.ved"));
  EXPECT_TRUE(QFileInfo::exists(m_user + "evil.ved")) << "not the table's to remove";
}

TEST_F(PackageTable, APackageThatNoLongerLoadsCanBeInstalledAgain) {
  // A record that does not load leaves its name free, and the stale .dat beside it is replaced on
  // install.
  WriteWholeFile(m_user + "Again.ved", "damaged");
  WriteWholeFile(m_user + "Again.dat", "stale");
  m_table.LoadInstalledPackages();
  EXPECT_EQ(m_table.PackageCount(), 0);
  ASSERT_TRUE(Install(Simple("Again", "a")));
  EXPECT_EQ(m_table.FindPackage("Again"), 0);
  EXPECT_NE(ReadWholeFile(m_user + "Again.dat"), QByteArray("stale"));
}

TEST_F(PackageTable, HelpFilesKeepOnlyASafeExtension) {
  const struct {
    const char* stored;
    const char* installed;
    bool opens;
  } rows[] = {{"manual.html", "Help.html", true},     {"C:\\docs\\a.txt", "Help.txt", true},
              {"run.desktop", "Help.desktop", false}, {"evil.ved", "Help", false},
              {"x.abcdefghijklmnopq", "Help", false}, {"noext", "Help", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    Package p = Simple("Help", "h");
    p.helpfile = row.stored;
    p.help = "help";
    // Every row after the first overwrites the Help package, so the question is answered yes.
    m_ui.ReplyYesNo(true);
    ASSERT_TRUE(Install(p));
    const int index = m_table.FindPackage("Help");
    EXPECT_EQ(m_table.PackageHelpFile(index), QString::fromUtf8(row.installed));
    // An empty HelpPath means the help is not offered for opening.
    EXPECT_EQ(!m_table.HelpPath(index).isEmpty(), row.opens);
  }
}

TEST_F(PackageTable, UninstallDeletesOnlyThePackagesOwnFiles) {
  ASSERT_TRUE(Install(Effects()));
  ASSERT_TRUE(Install(Simple("Other", "o")));
  WriteWholeFile(m_user + "notes.txt", "mine");
  // A package used by the current game cannot be uninstalled, and no question is asked.
  m_table.SetUsed(m_table.FindPackage("Other"));
  m_ui.Clear();
  EXPECT_FALSE(m_table.UninstallPackage(m_table.FindPackage("Other")));
  EXPECT_EQ(m_ui.Messages(),
            QStringList{"Cannot uninstall a package that is used by the current game."});
  m_ui.ReplyYesNo(false);
  // Answering "no" to the confirmation keeps the package.
  EXPECT_FALSE(m_table.UninstallPackage(m_table.FindPackage("Effects")));
  m_ui.ReplyYesNo(true);
  ASSERT_TRUE(m_table.UninstallPackage(m_table.FindPackage("Effects")));
  // Effects' four files are gone, while Other's files and the unrelated notes.txt remain.
  EXPECT_EQ(UserFiles(), (QStringList{"Other.dat", "Other.ved", "notes.txt"}));
  EXPECT_TRUE(m_table.IsUsed(m_table.FindPackage("Other"))) << "the used set survives";

  // A package beside the program is not the user's to remove.
  QFile::copy(m_user + "Other.ved", m_program + "Shipped.ved");
  CStream ved;
  Package shipped = Simple("Shipped", "s");
  // A record written into the program folder is loaded but may not be uninstalled, and its file
  // stays.
  WriteWholeFile(m_program + "Shipped.ved", package_writer::Bytes(package_writer::Record(shipped)));
  m_table.LoadInstalledPackages();
  m_ui.Clear();
  EXPECT_FALSE(m_table.UninstallPackage(m_table.FindPackage("Shipped")));
  EXPECT_TRUE(QFileInfo::exists(m_program + "Shipped.ved"));
}

TEST_F(PackageTable, TheUsedSetKeepsTableOrderAndTheNamesOfMissingPackages) {
  ASSERT_TRUE(Install(Simple("B", "fb")));
  ASSERT_TRUE(Install(Simple("A", "fa")));
  // "Gone" names no installed package.
  m_used.names = {QStringLiteral("Gone")};
  m_table.SetUsed(m_table.FindPackage("B"));
  m_table.SetUsed(m_table.FindPackage("A"));
  // Installed names are kept in table order, and names of missing packages come after them. Every
  // change sets changed.
  EXPECT_EQ(m_used.names, (QStringList{"A", "B", "Gone"}));
  EXPECT_TRUE(m_used.changed);
  m_table.ClearUsed(m_table.FindPackage("A"));
  EXPECT_EQ(m_used.names, (QStringList{"B", "Gone"}));

  // Through a project file: the missing name is reported, kept and written back.
  model::CProject project;
  project.extensions.names = m_used.names;
  model::ProjectFileContext context;
  // Hooks the table into project loading and saving, so the used list goes through it.
  AttachPackages(context, m_table);
  const QString file = FreshFolder() + "used.vz81";
  ASSERT_TRUE(model::SaveProject(file, project, context, {}));
  model::CProject loaded;
  m_ui.Clear();
  ASSERT_TRUE(model::LoadProject(file, loaded, context));
  // On load, the missing package is reported but kept in the list.
  EXPECT_EQ(m_ui.Messages(), QStringList{"Cannot find extension package: Gone"});
  EXPECT_EQ(loaded.extensions.names, (QStringList{"B", "Gone"}));
}

TEST_F(PackageTable, LookupsSeeOnlyUsedPackagesAndTheFirstHitWins) {
  ASSERT_TRUE(Install(Effects()));
  // Shadow defines a function of the same name with a different count.
  Package shadow = Simple("Shadow", "fx_blur");
  shadow.includes[0].functions[0].argcount = 5;
  ASSERT_TRUE(Install(shadow));
  // Lookups see only packages in the used set.
  EXPECT_FALSE(m_table.IsExtensionFunction("fx_blur")) << "nothing is used yet";
  m_table.SetUsed(m_table.FindPackage("Shadow"));
  m_table.SetUsed(m_table.FindPackage("Effects"));
  const std::int32_t id = m_table.ExtensionFunctionId("fx_blur");
  // Effects sorts before Shadow, so its definition wins even though Shadow was marked used first.
  EXPECT_EQ(m_table.ExtensionFunctionArgCount(id), 1) << "Effects comes first in the table";
  EXPECT_EQ(m_table.ExtensionFunctionHelp(id), QStringLiteral("fx_blur(radius)"));
  EXPECT_FALSE(m_table.IsExtensionFunction("fx_secret"));
  EXPECT_EQ(m_table.ExtensionFunctionArgCount(m_table.ExtensionFunctionId("fx_any")), -1)
      << "a count below -1 takes any number";
  // An id no package holds gives -100.
  EXPECT_EQ(m_table.ExtensionFunctionArgCount(9999), -100);
  EXPECT_TRUE(m_table.IsExtensionConstant("FX_MAX"));
  EXPECT_FALSE(m_table.IsExtensionConstant("FX_HIDDEN"));
  // Only the used packages' library files are listed.
  EXPECT_EQ(m_table.ExtensionLibraryFiles(), QStringList{"Effects1.lib"});
  m_table.ClearAllUsed();
  EXPECT_FALSE(m_table.IsExtensionConstant("FX_MAX"));
}

TEST_F(PackageTable, TheGameCarriesTheClosureOfTheUsedPackagesWithTheirData) {
  // The third argument of Simple names other packages that this one needs. Base needs Hidden, and
  // Hidden needs Base and a package that does not exist.
  ASSERT_TRUE(Install(Simple("Base", "base_f", {"Hidden"})));
  ASSERT_TRUE(Install(Simple("Hidden", "hidden_f", {"Base", "Nowhere"}, true)));
  ASSERT_TRUE(Install(Simple("Unused", "unused_f")));
  CStream game;
  // Asking for Base writes Base and everything it needs. The missing package is reported without
  // failing the write.
  ASSERT_TRUE(m_table.WriteGamePackages(game, {"Base"}));
  EXPECT_EQ(m_ui.Messages(), QStringList{"Cannot find used extension package: Nowhere"});
  game.SetPosition(0);
  // The stream starts with the package count, followed by what ReadGamePackages reads.
  const std::int32_t count = game.ReadInteger();
  QStringList names;
  ASSERT_TRUE(ReadGamePackages(game, count, names));
  // Base and Hidden each appear once, even though they need each other.
  EXPECT_EQ(names, (QStringList{"Base", "Hidden"})) << "table order, the cycle ended";
  EXPECT_EQ(game.Remaining(), 0U);

  // With Hidden's data file gone, the write fails with a message and leaves the stream empty.
  QFile::remove(m_user + "Hidden.dat");
  m_ui.Clear();
  CStream none;
  EXPECT_FALSE(m_table.WriteGamePackages(none, {"Base"}));
  EXPECT_TRUE(m_ui.Messages().contains("Failed to locate extension data file: Hidden.dat"));
  EXPECT_EQ(none.Size(), 0U);
}

}  // namespace
}  // namespace behaviour
