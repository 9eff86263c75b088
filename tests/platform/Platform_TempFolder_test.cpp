/*
 * Tests the temp-folder support: which root folders are tried, creating a private working folder
 * under the first root that allows it, drawing free file names inside it, deleting folder trees
 * without leaving an allowed prefix, removing the folder when a termination signal ends the event
 * loop, and offering to clear old leftover folders. The tests share process-wide state (program
 * folder, installed UI, clock, random seed, current temp folder), so each test that changes the
 * program folder or clock sets it back at its end. CreateTempFolder must succeed before TempFolder
 * or TempFileName name anything usable, and RemoveTempFolder ends each use.
 */
#include "platform/Platform_TempFolder.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "platform/Support_Random.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace platform {
namespace {

using testing_support::FreshFolder;
using testing_support::WriteWholeFile;

// Expected verbatim as the single message the installed UI receives when no root can hold a
// folder.
const QString kCreateFailed = QStringLiteral(
    "Failed to create temp dir. This can cause serious problems with testing the games and with "
    "sounds, etc.");

using testing_support::ScopedVariable;

// lstat looks at the entry itself, so a link counts even when its target is missing; any failure,
// including a missing path, gives false.
bool IsLink(const QString& path) {
  struct stat status;
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// An ASSERT in a void helper only returns from the helper, so callers keep running after a failed
// link; a relative target resolves from the link's own folder.
void MakeLink(const QString& target, const QString& link) {
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0)
      << link.toStdString();
}

// The stamp of the entry itself, also when it is a link.
void SetStamp(const QString& path, const QDateTime& stamp) {
  // Splits milliseconds into whole seconds and nanoseconds, e.g. 1500 ms gives {1 s, 500000000
  // ns}; the stamps used here lie after the epoch.
  const qint64 msecs = stamp.toMSecsSinceEpoch();
  const timespec time{static_cast<time_t>(msecs / 1000), static_cast<long>(msecs % 1000) * 1000000};
  // Access and modification time get the same value.
  const timespec times[2] = {time, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
            0)
      << path.toStdString();
}

TEST(TempFolderRoots, WantedRootComesFromTempdirTxtThenTheEnvironment) {
  const QString programFolder = FreshFolder();
  const struct {
    const char* name;
    std::optional<QByteArray> tempdirTxt;
    std::optional<QByteArray> tmpdir, temp, tmp;
    QString wanted;
  } cases[] = {
      {"first line of tempdir.txt, trimmed", QByteArray(" /srv/vz temp \r\n/second\r\n"), "/t1",
       "/t2", "/t3", QStringLiteral("/srv/vz temp")},
      {"a relative tempdir.txt counts from the program",
       QByteArray("scratch/vz\n"),
       "/t1",
       {},
       {},
       programFolder + QStringLiteral("scratch/vz")},
      {"an empty tempdir.txt names nothing", QByteArray(), "/t1", {}, {}, QString()},
      {"TMPDIR first", {}, "/t1", "/t2", "/t3", QStringLiteral("/t1")},
      {"then temp", {}, {}, "/t2", "/t3", QStringLiteral("/t2")},
      {"then tmp", {}, "", {}, "/t3", QStringLiteral("/t3")},
      {"else the system's", {}, {}, {}, {}, QStringLiteral("/tmp")},
  };
  SetProgramFolder(programFolder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's file so that only this case's tempdir.txt is seen.
    QFile::remove(programFolder + QStringLiteral("tempdir.txt"));
    if (c.tempdirTxt) {
      WriteWholeFile(programFolder + QStringLiteral("tempdir.txt"), *c.tempdirTxt);
    }
    QStringList roots;
    {
      // The variables are restored when the block ends, which is why the roots are read inside it.
      const ScopedVariable tmpdir("TMPDIR", c.tmpdir);
      const ScopedVariable temp("temp", c.temp);
      const ScopedVariable tmp("tmp", c.tmp);
      roots = TempFolderRoots();
    }
    EXPECT_EQ(roots,
              (QStringList{c.wanted, QStringLiteral("/tmp"),
                           QStandardPaths::writableLocation(QStandardPaths::CacheLocation)}));
  }
  // Cleared so later tests do not pick up this test's tempdir.txt.
  SetProgramFolder(QString());
}

// "plain file/temp" cannot become a folder because its parent is a regular file, giving a root
// that must be skipped; an empty root in the list is skipped too. Each success must yield a folder
// named vz_ttt_ plus one to five digits, with mode exactly 0700, and no message to the user.
TEST(CreateTempFolder, MakesAPrivateFolderUnderTheFirstRootThatAllowsIt) {
  const QString base = FreshFolder();
  WriteWholeFile(base + QStringLiteral("plain file"), "x");
  WriteWholeFile(base + QStringLiteral("tempdir.txt"), "plain file/temp\n");
  SetProgramFolder(base);
  const QString impossible = TempFolderRoots().first();
  SetProgramFolder(QString());
  // Shows that the relative line in tempdir.txt was resolved against the program folder.
  ASSERT_EQ(impossible, base + QStringLiteral("plain file/temp"));
  const struct {
    const char* name;
    QStringList roots;
    QString expectedRoot;
  } cases[] = {
      {"missing parents are made",
       {base + QStringLiteral("new/deeper")},
       base + QStringLiteral("new/deeper")},
      {"tempdir.txt naming an impossible folder falls back",
       {impossible, QString(), base + QStringLiteral("second")},
       base + QStringLiteral("second")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingUi ui;
    const ScopedUi installed(ui);
    ASSERT_TRUE(CreateTempFolder(c.roots));
    EXPECT_EQ(TempRoot(), c.expectedRoot);
    EXPECT_EQ(QFileInfo(TempFolder()).absolutePath(), c.expectedRoot);
    EXPECT_TRUE(QFileInfo(TempFolder())
                    .fileName()
                    .contains(QRegularExpression(QStringLiteral("^vz_ttt_[0-9]{1,5}$"))))
        << TempFolder().toStdString();
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(TempFolder()).constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // 07777 keeps permission, setuid, setgid and sticky bits, so any extra bit fails the check,
    // not only group or other access.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_TRUE(ui.Messages().isEmpty());
    RemoveTempFolder();
    // TempFolder still returns the removed path, which lets its absence be checked.
    EXPECT_FALSE(QFileInfo::exists(TempFolder()));
  }
}

// After a failed create, TempFolder names nothing that exists, and a later RemoveTempFolder must
// not act on the failed root; the surviving regular file shows that.
TEST(CreateTempFolder, NoUsableRootIsReportedAndNothingIsRemovedLater) {
  const QString base = FreshFolder();
  WriteWholeFile(base + QStringLiteral("plain file"), "x");
  RecordingUi ui;
  const ScopedUi installed(ui);

  EXPECT_FALSE(CreateTempFolder({base + QStringLiteral("plain file/temp"), QString()}));
  EXPECT_EQ(ui.Messages(), QStringList{kCreateFailed});
  EXPECT_FALSE(QFileInfo::exists(TempFolder()));
  RemoveTempFolder();
  EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("plain file")));
}

// Seeding with the same value repeats the same draw, so the second create would pick the first
// name again; with a link planted there it must choose another name rather than use or follow the
// link, and removal must leave the link and its target alone.
TEST(CreateTempFolder, ATakenNameIsNeverUsedEvenWhenItIsALink) {
  const QString root = FreshFolder();
  const QString outside = FreshFolder();
  SeedRandom(7);
  ASSERT_TRUE(CreateTempFolder({root}));
  const QString first = TempFolder();
  RemoveTempFolder();
  // Someone else plants a link where the same draw would make the folder.
  MakeLink(outside, first);

  SeedRandom(7);
  ASSERT_TRUE(CreateTempFolder({root}));
  EXPECT_NE(TempFolder(), first);
  EXPECT_TRUE(IsLink(first));
  RemoveTempFolder();
  EXPECT_TRUE(IsLink(first));
  EXPECT_TRUE(QFileInfo(outside).isDir());
}

// Seed 3 twice repeats the first name; because a file now exists under it, a different name must
// come out. TempFileName only names a file, as the second name does not exist yet. Names are "a",
// one to five digits and the given suffix, and an empty suffix adds nothing.
TEST(TempFileName, DrawsAgainWhileTheNameIsTaken) {
  ASSERT_TRUE(CreateTempFolder({FreshFolder()}));
  SeedRandom(3);
  const QString first = TempFileName(QStringLiteral(".wav"));
  WriteWholeFile(first, "RIFF");
  SeedRandom(3);
  const QString second = TempFileName(QStringLiteral(".wav"));
  EXPECT_NE(second, first);
  EXPECT_FALSE(QFileInfo::exists(second));
  for (const QString& name : {first, second}) {
    EXPECT_EQ(QFileInfo(name).absolutePath(), TempFolder());
    EXPECT_TRUE(QFileInfo(name).fileName().contains(
        QRegularExpression(QStringLiteral("^a[0-9]{1,5}\\.wav$"))));
  }
  EXPECT_TRUE(QFileInfo(TempFileName(QString()))
                  .fileName()
                  .contains(QRegularExpression(QStringLiteral("^a[0-9]{1,5}$"))));
  RemoveTempFolder();
}

// base/outside/keep.txt, base/allowed/tree/{a.txt, sub/b.txt, links to outside},
// base/allowedmore/c.txt (a name that merely starts like the prefix), base/alias -> allowed and
// base/rootlink -> /.
TEST(DeleteFolderTree, NeverReachesOutsideTheAllowedPrefix) {
  // Folder and prefix are templates in which <base> is replaced per case; treeGoes says whether
  // allowed/tree must be deleted. In the rootlink case the folder path passes through a link to
  // "/" and back down into base, so it reaches the same tree under a prefix that resolves to the
  // root, which must be refused.
  const struct {
    const char* name;
    const char* folder;
    const char* prefix;
    bool treeGoes;
  } cases[] = {
      {"the tree goes, the links in it but not what they point at", "<base>/allowed/tree",
       "<base>/allowed", true},
      {"the folder may be the prefix itself", "<base>/allowed/tree", "<base>/allowed/tree", true},
      {"paths are compared canonically", "<base>/alias/tree", "<base>/allowed", true},
      {"'..' out of the prefix", "<base>/allowed/../outside", "<base>/allowed", false},
      {"'..' out of the prefix reaches the tree's neighbour",
       "<base>/allowed/tree/../../allowedmore", "<base>/allowed", false},
      {"a name that only starts like the prefix", "<base>/allowedmore", "<base>/allowed", false},
      {"a folder that is a link is not entered", "<base>/allowed/tree/to-outside", "<base>/allowed",
       false},
      {"nor when it is its own prefix", "<base>/allowed/tree/to-outside",
       "<base>/allowed/tree/to-outside", false},
      {"an empty prefix", "<base>/allowed/tree", "", false},
      {"the root as prefix", "<base>/allowed/tree", "/", false},
      {"a prefix that leads to the root", "<base>/rootlink<base>/allowed/tree", "<base>/rootlink",
       false},
      {"a missing folder", "<base>/allowed/missing", "<base>/allowed", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh base per case, since successful cases delete the tree; taken canonically so the
    // built paths match the canonical forms that DeleteFolderTree compares.
    const QString base = QFileInfo(FreshFolder()).canonicalFilePath();
    const auto at = [&base](const char* path) {
      return QString::fromUtf8(path).replace(QStringLiteral("<base>"), base);
    };
    QDir().mkpath(at("<base>/outside"));
    QDir().mkpath(at("<base>/allowed/tree/sub"));
    QDir().mkpath(at("<base>/allowedmore"));
    WriteWholeFile(at("<base>/outside/keep.txt"), "keep");
    WriteWholeFile(at("<base>/allowedmore/c.txt"), "keep");
    WriteWholeFile(at("<base>/allowed/tree/a.txt"), "a");
    WriteWholeFile(at("<base>/allowed/tree/.hidden"), "h");
    WriteWholeFile(at("<base>/allowed/tree/sub/b.txt"), "b");
    MakeLink(at("<base>/outside"), at("<base>/allowed/tree/to-outside"));
    // The relative target resolves from tree/sub, so this link reaches base/outside.
    MakeLink(QStringLiteral("../../outside"), at("<base>/allowed/tree/sub/relative-to-outside"));
    MakeLink(at("<base>/outside/keep.txt"), at("<base>/allowed/tree/to-keep.txt"));
    MakeLink(at("<base>/allowed"), at("<base>/alias"));
    MakeLink(QStringLiteral("/"), at("<base>/rootlink"));

    DeleteFolderTree(at(c.folder), at(c.prefix));

    // Whatever the case, allowed, the outside file and the neighbour with the look-alike name must
    // survive; only the tree itself may go.
    EXPECT_EQ(QFileInfo::exists(at("<base>/allowed/tree")), !c.treeGoes);
    EXPECT_EQ(QFileInfo::exists(at("<base>/allowed/tree/sub/b.txt")), !c.treeGoes);
    EXPECT_TRUE(QFileInfo::exists(at("<base>/allowed")));
    EXPECT_TRUE(QFileInfo::exists(at("<base>/outside/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(at("<base>/allowedmore/c.txt")));
  }
}

// The temp folder holds nested folders, plain files and links to an outside folder and file;
// removal must delete the links themselves without entering or deleting what they point at.
TEST(RemoveTempFolder, DeletesEverythingInsideButNothingItLinksTo) {
  const QString outside = FreshFolder();
  WriteWholeFile(outside + QStringLiteral("project.vz81"), "keep");
  ASSERT_TRUE(CreateTempFolder({FreshFolder()}));
  const QString folder = TempFolder();
  QDir().mkpath(folder + QStringLiteral("/icons/work"));
  WriteWholeFile(folder + QStringLiteral("/icons/work/a1.ico"), "icon");
  WriteWholeFile(folder + QStringLiteral("/a2.exe"), "game");
  MakeLink(outside, folder + QStringLiteral("/icons/projects"));
  MakeLink(outside + QStringLiteral("project.vz81"), folder + QStringLiteral("/a3.vz81"));

  RemoveTempFolder();

  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("project.vz81")));
}

// RemoveTempFolderAtExit arranges that a termination signal ends the application's event loop with
// 128 plus the signal number, and the folder goes once the loop has ended.
TEST(RemoveTempFolderAtExit, TerminationSignalEndsTheEventLoopAndTheFolderGoes) {
  ASSERT_TRUE(CreateTempFolder({FreshFolder()}));
  const QString folder = TempFolder();
  WriteWholeFile(folder + QStringLiteral("/a1.exe"), "game");
  ASSERT_TRUE(RemoveTempFolderAtExit());

  ASSERT_EQ(::raise(SIGTERM), 0);
  // Events processed before the event loop runs must not swallow the request to end.
  QCoreApplication::processEvents();
  // processEvents before exec must neither end anything nor lose the request, so the folder is
  // still there.
  EXPECT_TRUE(QFileInfo::exists(folder));

  // Ends the loop with -1 after ten seconds so a lost signal fails the check instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  guard.start(10000);
  EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// A kill while the first-run question shows, before the program's event loop: the question's
// loop ends and the request is remembered, so the program can end instead of going on.
// SIGHUP, because each signal is caught once per process and another test uses SIGTERM.
TEST(RemoveTempFolderAtExit, ASignalDuringAnEarlyDialogIsRemembered) {
  // The plain QEventLoop plays the part of a dialog's loop; the signal is raised from a zero timer
  // so it arrives while that loop runs.
  ASSERT_TRUE(RemoveTempFolderAtExit());
  QEventLoop dialog;
  QTimer::singleShot(0, [] { ::raise(SIGHUP); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&dialog] { dialog.exit(-1); });
  guard.start(10000);
  EXPECT_EQ(dialog.exec(), 128 + SIGHUP);
  // TerminationRequested reports the same code the interrupted loop returned.
  EXPECT_EQ(TerminationRequested(), 128 + SIGHUP);

  // The request to end stays until the application's loop has run once; let it run, so the
  // tests that follow in this process can show their dialogs.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  // Runs the application loop once so the remembered request is consumed.
  QCoreApplication::exec();
}

// With now at 10:30 on 20 March, the cutoff is midnight of 12 March. Only folders stamped strictly
// before the cutoff count, and the question appears only when more than fifteen do. Traced:
// fifteen old plus one at the cutoff is 15, no question; the extra one minute earlier makes 16 and
// all go on Yes; sixteen plus one at the cutoff asks about 16 and keeps all on No; sixteen plus
// one a minute after asks about 16, and on Yes only the later one stays.
TEST(RemoveOldTempFolders, AsksOnlyAboutMoreThanFifteenFromBeforeMidnightEightDaysAgo) {
  const QDateTime now(QDate(2024, 3, 20), QTime(10, 30));
  const QDateTime cutoff(QDate(2024, 3, 12), QTime(0, 0));
  const QDateTime longAgo = now.addDays(-20);
  const struct {
    const char* name;
    int old;
    int extraSecondsFromCutoff;
    int asked;  // the count in the question, 0 for none
    bool yes;
  } cases[] = {
      {"fifteen, the sixteenth stamped at the cutoff", 15, 0, 0, true},
      {"the sixteenth a minute before the cutoff", 15, -60, 16, true},
      {"sixteen, kept on No", 16, 0, 16, false},
      {"sixteen go on Yes, a later one stays", 16, 60, 16, true},
  };
  SetClock([now] { return now; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString root = FreshFolder();
    const QString outside = FreshFolder();
    ASSERT_TRUE(CreateTempFolder({root}));
    QStringList old;
    for (int i = 0; i < c.old; ++i) {
      // Old folders are vz_ttt_100 upward; the extra one is vz_ttt_99.
      old << root + QStringLiteral("vz_ttt_%1").arg(100 + i);
      QDir().mkpath(old.last() + QStringLiteral("/sub"));
      WriteWholeFile(old.last() + QStringLiteral("/sub/a1.exe"), "game");
      // Stamped after the contents are written, since creating sub would otherwise update the
      // folder's modification time.
      SetStamp(old.last(), longAgo);
    }
    const QString extra = root + QStringLiteral("vz_ttt_99");
    QDir().mkpath(extra);
    SetStamp(extra, cutoff.addSecs(c.extraSecondsFromCutoff));
    // Old entries that are no leftover folder of ours, and this run's own folder.
    const QStringList kept{root + QStringLiteral("vz_ttt_file"),
                           root + QStringLiteral("vz_ttt_link"), root + QStringLiteral("other_5"),
                           TempFolder()};
    WriteWholeFile(kept[0], "x");
    MakeLink(outside, kept[1]);
    QDir().mkpath(kept[2]);
    // All of these are as old as the leftovers, yet the asked count includes none of them: a plain
    // file, a link, a name with another prefix, and this run's own folder.
    for (const QString& path : kept) {
      SetStamp(path, longAgo);
    }
    if (::geteuid() == 0) {
      // Only root can give a folder away; in a shared root it must be left to its owner.
      const QString foreign = root + QStringLiteral("vz_ttt_foreign");
      QDir().mkpath(foreign);
      // Gives the folder to another owner, so it is not this process's folder.
      ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 4242, 4242), 0);
      SetStamp(foreign, longAgo);
    }

    RecordingUi ui;
    // The preset reply answers the yes/no question, if one is asked.
    ui.ReplyYesNo(c.yes);
    const ScopedUi installed(ui);
    RemoveOldTempFolders();

    if (c.asked == 0) {
      EXPECT_TRUE(ui.Questions().isEmpty());
    } else {
      EXPECT_EQ(ui.Questions(),
                QStringList{QStringLiteral("Vorzel detected %1 old temp folders left over from "
                                           "earlier runs of Vorzel or games created with it. Do "
                                           "you want me to remove these? (you can switch off "
                                           "this test in the preferences)")
                                .arg(c.asked)});
    }
    const bool removed = c.asked != 0 && c.yes;
    for (const QString& path : old) {
      EXPECT_EQ(QFileInfo::exists(path), !removed) << path.toStdString();
    }
    // The extra folder goes only when removal happened and it was stamped before the cutoff.
    EXPECT_EQ(QFileInfo::exists(extra), !(removed && c.extraSecondsFromCutoff < 0));
    for (const QString& path : kept) {
      // The link is checked with IsLink as well, so it counts as kept even if its target were
      // gone.
      EXPECT_TRUE(QFileInfo::exists(path) || IsLink(path)) << path.toStdString();
    }
    // When not running as root no foreign folder was made, so the check holds trivially.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("vz_ttt_foreign")) || ::geteuid() != 0);
    EXPECT_TRUE(QFileInfo(outside).isDir());
    RemoveTempFolder();
  }
  // Restores the real clock for later tests.
  SetClock({});
}

}  // namespace
}  // namespace platform
