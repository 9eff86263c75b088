// The test run with a stand-in runner: a shell script that notes its working folder, the trace
// variable and its own name, then ends, so every step around the game can be seen.

#include "build/Compile_Form.h"
#include "Game_Fixture.h"
#include "model/Settings_Class.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Platform_TempFolder.h"
#include "platform/Support_Random.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace build {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;

// Both figures go to PackRunnerFiles and into m_runner. The second is the floor that the writer's
// game data are placed above; small figures keep the packed runner files small.
constexpr RRunnerLayout kLayout{400000, 616000};
// The script appends (>>) one line per start, so two runs of one test leave two lines. It exits 0,
// so starting it counts as a successful run.
const QByteArray kRecordingRunner =
    "#!/bin/sh\n"
    "printf '%s|%s|%s\\n' \"$PWD\" \"$BNLOG_TRACE\" \"$(basename \"$0\")\" >> "
    "\"$VORZEL_RECORD_TO\"\n"
    "exit 0\n";

// RRecordClasses comes first among the bases, so record classes are registered before the
// m_project member is constructed; MakeSmallGame needs them to hold objects.
class TestRun : public build_testing::RRecordClasses, public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes each run of a test draw the same random sequence.
    platform::SeedRandom(7);
    // Everything below relies on TempFolder(), which is where a project without a file is run.
    ASSERT_TRUE(platform::CreateTempFolder({FreshFolder()}));
    Pack(kRecordingRunner);
    build_testing::MakeSmallGame(m_project);
    // Set in this process's environment, so the runner started by Run inherits it and knows where
    // to append its line.
    qputenv("VORZEL_RECORD_TO", QFile::encodeName(m_record));
  }
  void TearDown() override {
    // The temp folder is removed and both variables are cleared. BNLOG_TRACE stays set after a run
    // (checked in the saved-project test), so clearing it keeps it from leaking into the next
    // test.
    platform::RemoveTempFolder();
    qunsetenv("VORZEL_RECORD_TO");
    qunsetenv("BNLOG_TRACE");
  }

  // Packs the given runner text into rundata and dxdata and stores both paths, the checksum and
  // kLayout in m_runner. Calling it again inside a test replaces the runner that Form() passes on.
  void Pack(const QByteArray& runner) {
    QString error;
    const std::optional<std::int32_t> checkSum =
        PackRunnerFiles(runner, model::CGameSettings::DefaultGameIcon(), kLayout,
                        m_folder + "rundata", m_folder + "dxdata", error);
    ASSERT_TRUE(checkSum) << error.toStdString();
    m_runner = {m_folder + "rundata", m_folder + "dxdata", *checkSum, kLayout};
  }

  // Each hook appends its name to m_events, so tests can check whether the windows were hidden and
  // shown and in what order. An empty m_projectFile stands for a project never saved.
  TCompileForm Form() {
    TCompileForm::Hooks hooks;
    hooks.hideWindows = [this] { m_events << QStringLiteral("hide"); };
    hooks.showMainWindow = [this] { m_events << QStringLiteral("show"); };
    return TCompileForm({m_project, m_context, m_projectFile, m_runner}, m_prefs, hooks);
  }

  // What the stand-in runner noted, a line per start: working folder|BNLOG_TRACE|its name.
  QStringList Recorded() const {
    // No record file means the runner was never started.
    if (!QFileInfo::exists(m_record)) {
      return {};
    }
    // SkipEmptyParts drops the empty piece after the final newline.
    return QString::fromUtf8(ReadWholeFile(m_record)).split('\n', Qt::SkipEmptyParts);
  }

  platform::RecordingUi m_ui;
  // Keeps m_ui installed as the UI for the fixture's lifetime, so it must be declared after m_ui.
  platform::ScopedUi m_installed{m_ui};
  QString m_folder = FreshFolder();
  QString m_record = FreshFolder() + "record.txt";
  QString m_projectFile;
  RRunnerFiles m_runner;
  model::CProject m_project;
  model::ProjectFileContext m_context;
  platform::Preferences m_prefs;
  QStringList m_events;
};

TEST_F(TestRun, ANewProjectRunsAsGameInTheTemporaryFolderWhichIsAlsoItsWorkingFolder) {
  TCompileForm form = Form();
  ASSERT_TRUE(form.Run(0, {}, false));
  // The runner's $PWD is compared with the canonical form of the temp folder, so a path reached
  // through a link still matches.
  const QString temp = QFileInfo(platform::TempFolder()).canonicalFilePath();
  EXPECT_EQ(Recorded(), QStringList{temp + "|0|game.exe"});
  EXPECT_EQ(m_events, (QStringList{"hide", "show"}));
  EXPECT_FALSE(QFileInfo::exists(platform::TempFolder() + "/game.exe")) << "deleted after the run";
  EXPECT_EQ(m_ui.Messages(), QStringList());
}

TEST_F(TestRun, ASavedProjectRunsUnderItsOwnNameInItsOwnFolderAndDebugSetsTheTrace) {
  const QString projectFolder = FreshFolder();
  m_projectFile = projectFolder + "My Game.vz81";
  TCompileForm form = Form();
  // The first run has debug on (trace 1) and the second has it off (trace 0). Both run beside the
  // project file under its base name.
  ASSERT_TRUE(form.Run(0, m_projectFile, true));
  ASSERT_TRUE(form.Run(0, m_projectFile, false));
  const QString folder = QFileInfo(projectFolder).canonicalFilePath();
  EXPECT_EQ(Recorded(), (QStringList{folder + "|1|My Game.exe", folder + "|0|My Game.exe"}));
  EXPECT_EQ(qgetenv("BNLOG_TRACE"), QByteArray("0")) << "it stays set afterwards";
}

TEST_F(TestRun, WithoutHideWaitTheGameRunsOnAndItsFileStays) {
  m_prefs.HideWait = false;
  TCompileForm form = Form();
  ASSERT_TRUE(form.Run(0, {}, false));
  EXPECT_EQ(m_events, QStringList()) << "nothing is hidden";
  EXPECT_TRUE(QFileInfo::exists(platform::TempFolder() + "/game.exe"));
  // Without HideWait, Run returns without waiting for the game, so the test polls up to 100 × 50
  // ms (5 s) for the runner's line.
  for (int waited = 0; waited < 100 && Recorded().isEmpty(); ++waited) {
    QThread::msleep(50);
  }
  EXPECT_EQ(Recorded().size(), 1);
}

TEST_F(TestRun, AnOldExecutableThatCannotBeDeletedGivesWayToAFreshName) {
  // A folder with something in it cannot be removed as a file.
  QDir().mkpath(platform::TempFolder() + "/game.exe/inside");
  TCompileForm form = Form();
  ASSERT_TRUE(form.Run(0, {}, false));
  const QStringList recorded = Recorded();
  ASSERT_EQ(recorded.size(), 1);
  // The fresh name is expected to be "a" followed by digits and ".exe", with trace 0.
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("\\|0\\|a\\d+\\.exe$")).match(recorded.front()).hasMatch())
      << recorded.front().toStdString();
}

TEST_F(TestRun, AGameThatCannotStartIsToldAndTheWindowComesBack) {
  // Plain text with no "#!" line can be written out but not executed.
  Pack("not a program at all");
  TCompileForm form = Form();
  EXPECT_FALSE(form.Run(0, {}, false));
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Failed to run the game.")});
  EXPECT_EQ(m_events, (QStringList{"hide", "show"}));
  EXPECT_FALSE(QFileInfo::exists(platform::TempFolder() + "/game.exe"));
}

TEST_F(TestRun, AGameThatCannotBeWrittenIsNotStarted) {
  // A missing dxdata file stops the write before any window is hidden or anything is started.
  m_runner.dxdata += "-gone";
  TCompileForm form = Form();
  EXPECT_FALSE(form.Run(0, {}, false));
  EXPECT_EQ(
      m_ui.Messages(),
      QStringList{QStringLiteral("Error Creating Stand-Alone: Cannot find the required dlls.")});
  EXPECT_EQ(m_events, QStringList());
  EXPECT_EQ(Recorded(), QStringList());
}

TEST_F(TestRun, ATemporaryFolderThatCannotRunProgramsSendsTheGameToAPrivateFolder) {
  const QString temp = platform::TempFolder();
  // RunFolder asks the predicate whether a folder can run programs. With true it keeps the temp
  // folder; with false it makes another folder whose group and others have no read or execute
  // bits.
  EXPECT_EQ(TCompileForm::RunFolder([](const QString&) { return true; }), temp);
  const QString other = TCompileForm::RunFolder([](const QString&) { return false; });
  EXPECT_NE(other, temp);
  EXPECT_TRUE(QFileInfo(other).isDir());
  EXPECT_EQ(QFileInfo(other).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  EXPECT_EQ(TCompileForm::RunFolder([](const QString&) { return false; }), other) << "made once";
}

TEST_F(TestRun, CreateExecutableAsksForTheNameBesideTheProjectAndWritesThere) {
  const QString projectFolder = FreshFolder();
  m_projectFile = projectFolder + "game.vz81";
  const QString chosen = projectFolder + "standalone.exe";
  // Replies are queued: the first request gets the chosen path and the second gets no answer,
  // which SaveOutput treats as a cancel.
  m_ui.ReplyText(chosen).ReplyText(std::nullopt);
  TCompileForm form = Form();
  EXPECT_EQ(form.SaveOutput(0, m_projectFile), chosen);
  ASSERT_GE(m_ui.History().size(), 1U);
  EXPECT_EQ(m_ui.History().front().text, QStringLiteral("File name for stand alone game"));
  // The suggested path is the project's folder and base name with ".exe".
  EXPECT_EQ(m_ui.History().front().initialPath, projectFolder + "game.exe");
  EXPECT_TRUE(QFileInfo(chosen).isExecutable());
  EXPECT_EQ(form.SaveOutput(0, m_projectFile), QString()) << "cancelled";
  EXPECT_EQ(m_ui.Messages(), QStringList());
}

}  // namespace
}  // namespace build
