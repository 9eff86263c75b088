/*
 * Exercises SaveProject, LoadProject and WriteProject on CProject. A save followed by a load and a
 * rewrite must reproduce the same bytes, and each kind of bad file must end with the expected
 * messages on a RecordingUi. Header errors and truncation reset the project to an empty one, while
 * files that cannot be read at all leave it untouched. BackupTest saves repeatedly to check backup
 * rotation, and ScriptedFileSystem counts a save's file operations and can fail one of them. This
 * shows that a failed save leaves the folder byte for byte as it was.
 */
#include "model/Project_File.h"

#include "model/Project.h"
#include "model/Script_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace model {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Every failed load that reaches the contents ends with this message, after any more specific one.
const QString kCorrupted = QStringLiteral("Error Loading: File seems to be corrupted.");
const QString kCannotCreate = QStringLiteral(
    "Error Saving: Cannot create the file. The game has not been saved!Try saving your work under "
    "a different name.");

// The names and contents of every file in a folder.
std::map<QString, QByteArray> FolderContents(const QString& folder) {
  std::map<QString, QByteArray> contents;
  const QDir dir(folder);
  // Hidden files are listed too, so a leftover temporary file would show up.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
    contents[name] = ReadWholeFile(dir.filePath(name));
  }
  return contents;
}

class ProjectFileTest : public ::testing::Test {
 protected:
  // Saves a default project to its own folder and returns the bytes; the Ui record is cleared so
  // that the calling test sees only its own messages.
  QByteArray SavedEmptyProject() {
    CProject project;
    const QString file = FreshFolder() + QStringLiteral("empty.vz81");
    EXPECT_TRUE(SaveProject(file, project, m_context, {}));
    m_ui.Clear();
    return ReadWholeFile(file);
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  // A default context; the extension test builds its own with a package check.
  ProjectFileContext m_context;
};

TEST_F(ProjectFileTest, EmptyProjectRoundTripsThroughTheDrivers) {
  // A fixed clock makes the times in the file, and so its bytes, repeatable.
  platform::SetClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
  CProject project;
  // A script leaf with text and a constant are added, so the project holds something in several of
  // its parts.
  project.tree.AddAtNode(project.tree.TopLevel(kKindScripts), CResource::kLeaf, kKindScripts);
  project.scripts.GetAs<CScript>(0)->SetText(QStringLiteral("x = 1;"));
  project.constants.Append(QStringLiteral("MAX"), QStringLiteral("10"));
  ASSERT_TRUE(project.Changed());
  const QString file = FreshFolder() + QStringLiteral("game.vz81");
  ASSERT_TRUE(SaveProject(file, project, m_context, {}));
  EXPECT_FALSE(project.Changed()) << "saving clears the changed flags";
  EXPECT_EQ(m_ui.History().front().text, QStringLiteral("Saving Game Data ..."));
  EXPECT_FALSE(m_ui.ProgressShowing());
  m_ui.Clear();

  CProject loaded;
  // A stray script beforehand shows that the load replaces the list rather than appending to it:
  // one script remains afterwards.
  loaded.scripts.Add();
  ASSERT_TRUE(LoadProject(file, loaded, m_context));
  EXPECT_TRUE(m_ui.Messages().isEmpty());
  EXPECT_EQ(m_ui.History().front().text, QStringLiteral("Loading Game Data ..."));
  // The thirteen progress steps of a load, in order, ending at 100.
  EXPECT_EQ(m_ui.ProgressSteps(),
            (std::vector<int>{5, 10, 15, 30, 55, 65, 70, 75, 80, 85, 90, 95, 100}));
  EXPECT_FALSE(m_ui.ProgressShowing());
  EXPECT_FALSE(loaded.Changed());
  EXPECT_EQ(loaded.fileVersion, 810);
  EXPECT_EQ(loaded.gameId, project.gameId);
  EXPECT_EQ(loaded.guid, project.guid);
  EXPECT_EQ(loaded.scripts.Count(), 1);
  EXPECT_EQ(loaded.scripts.GetAs<CScript>(0)->Text(), QStringLiteral("x = 1;"));
  EXPECT_EQ(loaded.constants.All(), project.constants.All());
  EXPECT_EQ(loaded.tree.TopLevel(kKindScripts)->ChildCount(), 1);
  for (const int kind : {kKindSprites, kKindSounds, kKindRooms, kKindObjects}) {
    EXPECT_EQ(loaded.List(kind)->Count(), 0);
  }

  // What was read writes back to the same bytes: nothing was lost on the way.
  CStream again;
  // WriteProject writes to a stream in memory; matching the file on disk shows that the loaded
  // project kept every byte.
  ASSERT_TRUE(WriteProject(again, loaded, m_context));
  const QByteArray first = ReadWholeFile(file);
  EXPECT_EQ(
      QByteArray(reinterpret_cast<const char*>(again.Data()), static_cast<qsizetype>(again.Size())),
      first);
  platform::SetClock({});
}

TEST_F(ProjectFileTest, HeaderErrorsShowTheirMessageThenTheCorruptionMessage) {
  // A minimal file: magic, version, and one integer where the contents should begin.
  const auto file = [](std::int32_t magic, std::int32_t version) {
    CStream stream;
    stream.WriteInteger(magic);
    stream.WriteInteger(version);
    stream.WriteInteger(123456789);
    const QString path = FreshFolder() + QStringLiteral("bad.vz81");
    EXPECT_TRUE(stream.SaveToFile(path));
    return path;
  };
  struct Case {
    std::int32_t magic;
    std::int32_t version;
    QString first;
  };
  // A wrong magic, versions 499 and 811 just outside the accepted range, and a good header
  // followed by no valid contents.
  const Case cases[] = {
      {1234320, 810, QStringLiteral("Error Loading: This is not a vorzel file.")},
      {1234321, 499,
       QStringLiteral("Error Loading: Cannot load game file created before version 5.0.")},
      {1234321, 811,
       QStringLiteral("Error Loading: File was created with a newer version of vorzel. Please get "
                      "the new version from the web site.")},
      {1234321, 810, kCorrupted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    m_ui.Clear();
    CProject project;
    project.scripts.Add();
    const std::int32_t oldId = project.gameId;
    EXPECT_FALSE(LoadProject(file(c.magic, c.version), project, m_context));
    QStringList expected{c.first};
    // Specific messages are followed by the corruption message; the corruption case shows it only
    // once.
    if (c.first != kCorrupted) {
      expected << kCorrupted;
    }
    EXPECT_EQ(m_ui.Messages(), expected);
    // A failed load leaves a new empty project: no scripts, a new gameId and no changed flags.
    EXPECT_EQ(project.scripts.Count(), 0) << "a failed load ends with the empty project";
    EXPECT_NE(project.gameId, oldId);
    EXPECT_FALSE(project.Changed());
    EXPECT_FALSE(m_ui.ProgressShowing());
  }
}

TEST_F(ProjectFileTest, FilesThatCannotBeReadLeaveTheProjectAlone) {
  CProject project;
  project.scripts.Add();
  const QString missing = FreshFolder() + QStringLiteral("missing.vz81");
  // A missing file is reported by name, and like the two cases after it, the failure leaves the
  // project alone.
  EXPECT_FALSE(LoadProject(missing, project, m_context));
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Error Loading: File \"") + missing +
                                         QStringLiteral("\" does not exist.")});

  m_ui.Clear();
  const QString folder = FreshFolder() + QStringLiteral("game.vz81");
  QDir().mkpath(folder);
  EXPECT_FALSE(LoadProject(folder, project, m_context));
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Error Loading: \"") + folder +
                                         QStringLiteral("\" is a folder, not a game file.")});

  // Larger than any stream can hold; sparse, so it costs no disk.
  m_ui.Clear();
  const QString huge = FreshFolder() + QStringLiteral("huge.vz81");
  QFile file(huge);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 3 << 30 bytes is 3 GiB.
  ASSERT_TRUE(file.resize(qint64{3} << 30));
  file.close();
  EXPECT_FALSE(LoadProject(huge, project, m_context));
  EXPECT_EQ(m_ui.Messages(),
            QStringList{QStringLiteral("Error Loading: Failed to load the file.")});
  EXPECT_FALSE(m_ui.ProgressShowing());
  // Unlike header errors, these failures happen before the project is reset.
  EXPECT_EQ(project.scripts.Count(), 1) << "untouched";
}

TEST_F(ProjectFileTest, EveryTruncationFailsCleanly) {
  const QByteArray whole = SavedEmptyProject();
  const QString path = FreshFolder() + QStringLiteral("cut.vz81");
  // Every prefix, from empty to one byte short of the whole file, must fail with the corruption
  // message last and an emptied project.
  for (qsizetype cut = 0; cut < whole.size(); ++cut) {
    WriteWholeFile(path, whole.left(cut));
    m_ui.Clear();
    CProject project;
    project.scripts.Add();
    ASSERT_FALSE(LoadProject(path, project, m_context)) << "cut at " << cut;
    ASSERT_EQ(m_ui.Messages().last(), kCorrupted);
    ASSERT_EQ(project.scripts.Count(), 0);
  }
}

TEST_F(ProjectFileTest, MissingExtensionPackagesAreReportedAndKeptForTheFile) {
  CProject project;
  project.extensions.names = {QStringLiteral("Effects"), QStringLiteral("Gone")};
  const QString file = FreshFolder() + QStringLiteral("ext.vz81");
  ASSERT_TRUE(SaveProject(file, project, m_context, {}));
  m_ui.Clear();

  ProjectFileContext context;
  // Only Effects counts as installed, so Gone is the one reported.
  context.isPackageInstalled = [](const QString& name) {
    return name == QStringLiteral("Effects");
  };
  CProject loaded;
  ASSERT_TRUE(LoadProject(file, loaded, context));
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Cannot find extension package: Gone")});
  // Both names are kept, the missing one included.
  EXPECT_EQ(loaded.extensions.names,
            (QStringList{QStringLiteral("Effects"), QStringLiteral("Gone")}));
}

class BackupTest : public ProjectFileTest {
 protected:
  // Saves a fresh project holding the save number as the constant SAVE to m_file under the given
  // policy.
  void Save(const BackupPolicy& policy) {
    CProject project;
    // Each save gets its own content, so a backup can be told by what it holds.
    project.constants.Append(QStringLiteral("SAVE"), QString::number(++m_saves));
    ASSERT_TRUE(SaveProject(m_file, project, m_context, policy));
  }
  // Loads a save or backup under a quiet Ui, so its messages stay out of m_ui, and returns its
  // SAVE value, or an empty string when the load fails.
  QString SaveNumberIn(const QString& path) {
    CProject project;
    platform::RecordingUi quiet;
    platform::ScopedUi installed(quiet);
    if (!LoadProject(path, project, m_context)) {
      return QString();
    }
    // Value 0 is SAVE, the only constant each save holds.
    return project.constants.Value(0);
  }

  QString m_folder = FreshFolder();
  QString m_file = m_folder + QStringLiteral("game.vz81");
  int m_saves = 0;
};

TEST_F(BackupTest, RotationKeepsTheNewestBackupsUpToTheMaximum) {
  // With nothing saved yet, the first save has nothing to back up.
  Save({true, 1});
  EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("game.gb1"))) << "nothing to back up yet";
  Save({true, 1});
  Save({true, 1});
  EXPECT_EQ(SaveNumberIn(m_file), QStringLiteral("3"));
  EXPECT_EQ(SaveNumberIn(m_folder + QStringLiteral("game.gb1")), QStringLiteral("2"));
  EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("game.gb2")));

  for (int i = 0; i < 4; ++i) {
    // Seven saves in all: with a maximum of 3, the file holds 7 and gb1, gb2 and gb3 hold 6, 5 and
    // 4, while gb4 never appears.
    Save({true, 3});
  }
  EXPECT_EQ(SaveNumberIn(m_file), QStringLiteral("7"));
  EXPECT_EQ(SaveNumberIn(m_folder + QStringLiteral("game.gb1")), QStringLiteral("6"));
  EXPECT_EQ(SaveNumberIn(m_folder + QStringLiteral("game.gb2")), QStringLiteral("5"));
  EXPECT_EQ(SaveNumberIn(m_folder + QStringLiteral("game.gb3")), QStringLiteral("4"));
  EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("game.gb4")));

  // With backups off, the file is written but gb1 keeps save 6.
  Save({false, 3});
  EXPECT_EQ(SaveNumberIn(m_file), QStringLiteral("8"));
  EXPECT_EQ(SaveNumberIn(m_folder + QStringLiteral("game.gb1")), QStringLiteral("6"));
  // The game file plus three backups.
  EXPECT_EQ(FolderContents(m_folder).size(), 4u) << "no temporary file is left behind";
}

// Counts and, on request, fails the file operations of a save.
class ScriptedFileSystem : public SaveFileSystem {
 public:
  int operations = 0;
  int failAt = 0;  // 0: never

  // Each operation counts itself first; the one whose number equals failAt returns false without
  // touching the disk.
  bool Write(const QString& path, const CStream& stream) override {
    return Next() && SaveFileSystem::Write(path, stream);
  }
  bool Rename(const QString& from, const QString& to) override {
    return Next() && SaveFileSystem::Rename(from, to);
  }
  bool Remove(const QString& path) override { return Next() && SaveFileSystem::Remove(path); }

 private:
  // operations starts at 0 and is incremented before the compare, so a failAt of 0 never matches.
  bool Next() { return ++operations != failAt; }
};

TEST_F(BackupTest, AHugeMaximumTouchesOnlyTheBackupsThatExist) {
  // Two earlier saves leave the game file and gb1; the third save must use at most four file
  // operations, however large the maximum.
  Save({true, 999999});
  Save({true, 999999});
  ScriptedFileSystem files;
  CProject project;
  ASSERT_TRUE(SaveProject(m_file, project, m_context, {true, 999999}, files));
  EXPECT_LE(files.operations, 4);
  EXPECT_TRUE(QFile::exists(m_folder + QStringLiteral("game.gb2")));
}

TEST_F(BackupTest, AFailureAtAnyStepLeavesTheFilesAsTheyWere) {
  for (int i = 0; i < 4; ++i) {
    Save({true, 3});
  }
  const auto before = FolderContents(m_folder);
  ASSERT_EQ(before.size(), 4u);

  // A successful save on a copy of the folder counts how many operations a full save takes.
  ScriptedFileSystem counting;
  {
    CProject project;
    platform::RecordingUi quiet;
    platform::ScopedUi installed(quiet);
    const QString copy = FreshFolder();
    for (const auto& [name, bytes] : before) {
      WriteWholeFile(copy + name, bytes);
    }
    ASSERT_TRUE(
        SaveProject(copy + QStringLiteral("game.vz81"), project, m_context, {true, 3}, counting));
  }
  // The last operation removes the oldest backup after success; failing it loses nothing.
  for (int step = 1; step < counting.operations; ++step) {
    SCOPED_TRACE(step);
    m_ui.Clear();
    ScriptedFileSystem files;
    files.failAt = step;
    CProject project;
    project.scripts.Add();
    EXPECT_FALSE(SaveProject(m_file, project, m_context, {true, 3}, files));
    EXPECT_EQ(m_ui.Messages(), QStringList{kCannotCreate});
    EXPECT_FALSE(m_ui.ProgressShowing());
    EXPECT_TRUE(project.Changed()) << "the changed flags are kept";
    // The folder must be byte-identical to before: no partial file, no rotation and nothing left
    // over.
    EXPECT_EQ(FolderContents(m_folder), before);
  }
}

}  // namespace
}  // namespace model
