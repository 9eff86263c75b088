/*
 * Checks CRecovery, which writes copies of unsaved projects into a folder of its own under a
 * shared root, and OfferRecovery, which finds copies left by programs that ended and asks through
 * the installed Ui whether to load one. Each test installs a RecordingUi, so questions and
 * messages are recorded and answers are scripted in advance. A CRecovery that is destroyed without
 * Discard leaves its folder behind, which is how Abandon produces a copy from a program that did
 * not close. The tests cover a killed writer process, the three answers, programs side by side on
 * one root, what a copy must leave untouched, links and unloadable copies, and how CMainLogic
 * starts, writes and discards copies.
 */
#include "shell/Recovery.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Project_Dump.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Room_Class.h"
#include "model/Script_Class.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "shell/Vorzel_Logic.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

namespace shell {
namespace {

using platform::Ui;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Formats the time with the current locale's short format, so the expected text matches whatever
// locale the test runs under.
QString Question(const QString& name, const QDateTime& time) {
  return QStringLiteral(
             "Vorzel was not closed properly. Recover the unsaved changes of %1 from %2?")
      .arg(name, QLocale().toString(time, QLocale::ShortFormat));
}

// Adding a script leaves the project with unsaved changes. Write needs that, since it does not
// write a project with nothing unsaved.
void AddScript(model::CProject& project, const QString& name) {
  const int script = project.scripts.Add();
  project.scripts.SetName(script, name);
  project.scripts.GetAs<model::CScript>(script)->SetText(QStringLiteral("return 1;"));
}

// Lists only subfolders, sorted by name and without "." and "..". There is one subfolder per copy,
// so an empty list means nothing is left to recover.
QStringList Folders(const QString& root) {
  return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class RecoveryTest : public ::testing::Test {
 protected:
  // Loading and dumping projects needs the record classes registered. Doing it once for the suite
  // covers every test.
  static void SetUpTestSuite() { behaviour::RegisterRecordClasses(); }

  // A copy left as a program leaves it that ends without closing: the folder stays, and its lock
  // goes with the process.
  QString Abandon(const QString& fileName, const QString& script) {
    model::CProject project;
    AddScript(project, script);
    CRecovery gone(m_root);
    // Write starts the copy and Wait joins it. Written then counts the finished copies, one here.
    EXPECT_TRUE(gone.Write(project, fileName, {}));
    gone.Wait();
    EXPECT_EQ(gone.Written(), 1);
    // Returns the folder so the caller can damage or inspect the copy after `gone` has released
    // it.
    return gone.Folder();
  }

  platform::RecordingUi m_ui;
  // Declared after `m_ui`, so the recording Ui is installed for the fixture's whole life and
  // uninstalled before it is destroyed.
  platform::ScopedUi m_installed{m_ui};
  // A root that does not exist yet inside a fresh folder. CRecovery creates it, which is why its
  // permissions can be checked later.
  QString m_root = FreshFolder() + QStringLiteral("state/vorzel/recovery");
};

TEST_F(RecoveryTest, AKilledProgramsLastCopyIsOfferedAndComesBack) {
  const QString dumpFile = FreshFolder() + QStringLiteral("dump.json");
  QProcess writer;
  // VORZEL_RECOVERY_WRITER is the path of a helper program. It writes copies under `m_root`, dumps
  // its project into `dumpFile`, and prints a line for each copy it makes.
  writer.start(QStringLiteral(VORZEL_RECOVERY_WRITER), {m_root, dumpFile});
  ASSERT_TRUE(writer.waitForStarted());
  QByteArray said;
  // Reads output until the third copy is reported, or until 60 seconds pass with no output.
  while (!said.contains("copy 3") && writer.waitForReadyRead(60000)) {
    said += writer.readAllStandardOutput();
  }
  ASSERT_TRUE(said.contains("copy 3")) << said.toStdString();
  // Killing the writer leaves its folder without a Discard. The lock ends with the process, so
  // exactly one abandoned folder remains.
  writer.kill();
  ASSERT_TRUE(writer.waitForFinished());
  ASSERT_EQ(Folders(m_root).size(), 1);

  CRecovery next(m_root);
  model::CProject project;
  m_ui.ReplyAnswer(Ui::Answer::Yes);
  // OfferRecovery fills `project` from the copy and returns the file name the copy was made for.
  // The dump comparison below shows the whole project came back.
  const std::optional<QString> file = OfferRecovery(next, project, {});
  ASSERT_EQ(file, QStringLiteral("/home/ann/games/game.vz81"));
  ASSERT_EQ(m_ui.Questions().size(), 1);
  EXPECT_TRUE(m_ui.Questions()[0].startsWith(QStringLiteral(
      "Vorzel was not closed properly. Recover the unsaved changes of game.vz81 from ")));
  EXPECT_EQ(behaviour::DumpProject(project), ReadWholeFile(dumpFile));
  // The copy stays, held by the program that took it, until that one copies or saves the work.
  EXPECT_EQ(next.Folder(), m_root + QLatin1Char('/') + Folders(m_root).value(0));
  EXPECT_TRUE(CRecovery(m_root).Abandoned().empty()) << "not offered to another program";
  next.Discard();
  EXPECT_EQ(Folders(m_root), QStringList());
}

TEST_F(RecoveryTest, NoKeepsTheCopyAndDeleteRemovesIt) {
  Abandon(QStringLiteral("/games/first.vz81"), QStringLiteral("scr_first"));
  {
    CRecovery next(m_root);
    const std::vector<RRecoveryCopy> copies = next.Abandoned();
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(copies[0].fileName, QStringLiteral("/games/first.vz81"));
    // Keep leaves the copy where it is. After `next` goes out of scope, the loop below still finds
    // the folder.
    next.Keep(copies[0]);
  }
  const CRecovery peek(m_root);
  for (const Ui::Answer answer : {Ui::Answer::No, Ui::Answer::Cancel}) {
    m_ui.Clear();
    CRecovery next(m_root);
    model::CProject project;
    m_ui.ReplyAnswer(answer);
    EXPECT_EQ(OfferRecovery(next, project, {}), std::nullopt);
    EXPECT_EQ(project.scripts.Count(), 0);
    ASSERT_EQ(m_ui.Questions().size(), 1U);
    // Both answers return no file and leave the project empty. No keeps the copy for a later
    // start, while Cancel deletes it, so the second round finds nothing left.
    EXPECT_EQ(Folders(m_root).size(), answer == Ui::Answer::No ? 1 : 0);
  }
  // Every dialog that was shown had a scripted answer.
  EXPECT_EQ(m_ui.Unexpected(), QStringList());
}

// Two CRecovery objects on one root get separate folders. Each sees the other's copy as held by a
// running program, not abandoned. Discard removes only the caller's own folder.
TEST_F(RecoveryTest, ProgramsSideBySideKeepToTheirOwnCopies) {
  model::CProject first;
  model::CProject second;
  AddScript(first, QStringLiteral("a"));
  AddScript(second, QStringLiteral("b"));
  CRecovery one(m_root);
  CRecovery two(m_root);
  ASSERT_TRUE(one.Write(first, {}, {}));
  ASSERT_TRUE(two.Write(second, {}, {}));
  one.Wait();
  two.Wait();
  EXPECT_NE(one.Folder(), two.Folder());
  EXPECT_TRUE(one.Abandoned().empty()) << "the other program is running";
  EXPECT_TRUE(two.Abandoned().empty());
  two.Discard();
  EXPECT_TRUE(QFileInfo(CRecovery::CopyFile(one.Folder())).isFile());
  EXPECT_EQ(Folders(m_root).size(), 1);
}

// The project is saved, then changed by a rename and by a room instance whose object is deleted. A
// copy must not clear change flags or move lastchanged. It must not drop that instance, alter the
// dump, touch the user's file, or leave a ".gb1" file beside it.
TEST_F(RecoveryTest, ACopyChangesNothingAndIsPrivate) {
  const QString userFile = FreshFolder() + QStringLiteral("game.vz81");
  model::CProject project;
  AddScript(project, QStringLiteral("scr"));
  ASSERT_TRUE(model::SaveProject(userFile, project, {}, {}));
  const QByteArray saved = ReadWholeFile(userFile);
  project.scripts.SetName(0, QStringLiteral("renamed"));
  // A room window may be open over an instance whose object is gone; saving would drop it.
  const int gone = project.objects.Add();
  auto* room = project.rooms.GetAs<model::CRoom>(project.rooms.Add());
  room->r_instance.push_back({10, 20, gone, 100001, {}, false});
  project.objects.Delete(gone);
  const double lastChanged = project.settings.lastchanged;
  const QByteArray dump = behaviour::DumpProject(project);

  CRecovery recovery(m_root);
  ASSERT_TRUE(recovery.Write(project, userFile, {}));
  recovery.Wait();
  EXPECT_TRUE(project.scripts.Changed()) << "a copy is no save";
  EXPECT_TRUE(project.Changed());
  EXPECT_EQ(project.settings.lastchanged, lastChanged);
  EXPECT_EQ(room->r_instance.size(), 1U) << "the live room is left alone";
  EXPECT_EQ(behaviour::DumpProject(project), dump);
  EXPECT_TRUE(ReadWholeFile(userFile) == saved) << "the user's file is not touched";
  EXPECT_FALSE(QFileInfo::exists(userFile + QStringLiteral(".gb1")));
  // Owner, group and others as the mode bits have them (the "user" flags say what we may do).
  const auto mode = [](const QString& path) {
    return QFileInfo(path).permissions() &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
  };
  EXPECT_EQ(mode(CRecovery::CopyFile(recovery.Folder())),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(mode(recovery.Folder()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(mode(m_root), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // Nothing unsaved, nothing written; a write that still runs is not joined by another.
  model::CProject clean;
  // A project with nothing changed is not written. While a write is running, a second Write is
  // refused. Writing is checked first because the copy may already be done, so Written ends at 2.
  EXPECT_FALSE(recovery.Write(clean, {}, {}));
  ASSERT_TRUE(recovery.Write(project, userFile, {}));
  if (recovery.Writing()) {
    EXPECT_FALSE(recovery.Write(project, userFile, {}));
  }
  recovery.Wait();
  EXPECT_EQ(recovery.Written(), 2);
}

// The copy is overwritten with bytes that do not load, and a link to another folder holding a copy
// is placed in the root. Only the real copy is asked about. When it fails to load, its folder is
// renamed with a ".failed" suffix and a message names it. A second offer asks nothing.
TEST_F(RecoveryTest, LinksAndCopiesThatDoNotLoadAreNeverTakenNorDeleted) {
  const QString folder = Abandon(QStringLiteral("/games/broken.vz81"), QStringLiteral("s"));
  WriteWholeFile(CRecovery::CopyFile(folder), "not a project");
  // A folder of links put in the way is not looked into.
  const QString elsewhere = FreshFolder();
  ASSERT_TRUE(QFile::link(elsewhere, m_root + QStringLiteral("/link")));
  WriteWholeFile(CRecovery::CopyFile(elsewhere), "x");

  CRecovery next(m_root);
  model::CProject project;
  m_ui.ReplyAnswer(Ui::Answer::Yes);
  EXPECT_EQ(OfferRecovery(next, project, {}), std::nullopt);
  ASSERT_EQ(m_ui.Questions().size(), 1U);
  ASSERT_FALSE(m_ui.Messages().isEmpty());
  EXPECT_EQ(m_ui.Messages().back(), QStringLiteral("The recovery copy could not be loaded. It is "
                                                   "kept in ") +
                                        folder + QStringLiteral(".failed."));
  EXPECT_TRUE(QFileInfo(CRecovery::CopyFile(folder + QStringLiteral(".failed"))).isFile());
  m_ui.Clear();
  EXPECT_EQ(OfferRecovery(next, project, {}), std::nullopt);
  EXPECT_EQ(m_ui.Questions(), QStringList()) << "offered once";

  // A root that is a link is no place for copies.
  const QString linkedRoot = FreshFolder() + QStringLiteral("recovery");
  ASSERT_TRUE(QFile::link(FreshFolder(), linkedRoot));
  CRecovery linked(linkedRoot);
  model::CProject changed;
  AddScript(changed, QStringLiteral("s"));
  EXPECT_FALSE(linked.Write(changed, {}, {}));
  EXPECT_TRUE(linked.Abandoned().empty());
}

TEST_F(RecoveryTest, TheMainLogicOffersAtStartAndDiscardsOnSave) {
  const QString folder = Abandon(QStringLiteral("/games/level.vz81"), QStringLiteral("scr_saved"));
  // Read before any CRecovery adopts the copy, because an adopted copy is no longer listed as
  // abandoned.
  const QDateTime time = CRecovery(m_root).Abandoned().front().time;
  platform::Preferences prefs;
  model::CProject project;
  CMainLogic logic(project, prefs);
  CRecovery recovery(m_root);
  logic.SetRecovery(&recovery);
  m_ui.ReplyAnswer(Ui::Answer::Yes);
  // With the recovery set and Yes scripted, starting without a file offers the copy. It then loads
  // the project and takes the file name that was recorded for it.
  logic.OpenAtStart({});
  EXPECT_EQ(m_ui.Questions(), QStringList{Question(QStringLiteral("level.vz81"), time)});
  EXPECT_EQ(logic.FileName(), QStringLiteral("/games/level.vz81"));
  EXPECT_TRUE(project.Changed()) << "the recovered work is not saved yet";
  EXPECT_EQ(project.scripts.NameOf(0), QStringLiteral("scr_saved"));

  ASSERT_TRUE(logic.WriteRecovery());
  recovery.Wait();
  EXPECT_TRUE(QFileInfo(CRecovery::CopyFile(recovery.Folder())).isFile());
  // A RecoveryInterval of 0 turns copying off, so WriteRecovery returns false. Setting the
  // interval back to 60 turns it on again.
  prefs.RecoveryInterval = 0;
  EXPECT_FALSE(logic.WriteRecovery()) << "turned off";
  prefs.RecoveryInterval = 60;
  // Saving (under another name here) leaves nothing to recover; so does closing.
  m_ui.ReplyText(FreshFolder() + QStringLiteral("saved.vz81"));
  // The name for SaveAs comes from the scripted text reply. Saving discards the adopted copy, so
  // the root is empty.
  ASSERT_TRUE(logic.SaveAs());
  EXPECT_EQ(Folders(m_root), QStringList());
  AddScript(project, QStringLiteral("more"));
  ASSERT_TRUE(logic.WriteRecovery());
  // Closing discards the copy just written, and the folder first abandoned is gone as well.
  logic.Closing();
  EXPECT_EQ(Folders(m_root), QStringList());
  EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
}  // namespace shell
