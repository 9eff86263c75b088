// The whole road of a game: a project saved by the program, built by `vorzel-cli build`, started
// as a program of its own with the trace on, showing its first room, and ended by SIGTERM.

#include "Game_Fixture.h"
#include "behaviour/Package_Writer.h"
#include "model/Project_File.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace build {
namespace {

using build_testing::RGameLayout;
using testing_support::FreshFolder;

// Runs the built CLI, whose path comes from VORZEL_CLI, waiting up to 300 s. stderr is merged into
// the returned text so failures show it. The exit code is passed back through the reference.
QString RunCli(const QStringList& arguments, int& exitCode) {
  QProcess cli;
  cli.setProcessChannelMode(QProcess::MergedChannels);
  cli.start(QStringLiteral(VORZEL_CLI), arguments);
  EXPECT_TRUE(cli.waitForFinished(300000));
  exitCode = cli.exitCode();
  return QString::fromUtf8(cli.readAll());
}

TEST(RunnerEndToEnd, ABuiltGameShowsItsFirstRoomTracesEverySectionAndEndsOnSigterm) {
  const QString folder = FreshFolder();
  // A package installed for this user and used by the game goes into it.
  const auto package =
      behaviour::package_writer::Simple(QStringLiteral("Sparkle"), QStringLiteral("sparkle"));
  testing_support::WriteWholeFile(folder + QStringLiteral("sparkle.vex"),
                                  behaviour::package_writer::PackageFile(package));
  int installed = -1;
  const QString installOutput =
      RunCli({QStringLiteral("install"), folder + QStringLiteral("sparkle.vex")}, installed);
  ASSERT_EQ(installed, 0) << installOutput.toStdString();
  {
    platform::RecordingUi ui;
    platform::ScopedUi installed(ui);
    behaviour::RegisterRecordClasses();
    model::CProject project;
    build_testing::MakeSmallGame(project);
    project.settings.versionproduct = QStringLiteral("Small Game");
    project.extensions.names = {QStringLiteral("Sparkle")};
    ASSERT_TRUE(model::SaveProject(folder + QStringLiteral("small.vz81"), project, {}, {}));
  }
  // The "out" folder does not exist yet; the build has to make it.
  const QString exe = folder + QStringLiteral("out/small.exe");
  int exitCode = -1;
  const QString output =
      RunCli({QStringLiteral("build"), folder + QStringLiteral("small.vz81"), exe}, exitCode);
  ASSERT_EQ(exitCode, 0) << output.toStdString();
  ASSERT_TRUE(QFileInfo(exe).isExecutable());

  // The game is started from another folder: it writes its trace beside itself.
  QProcess game;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The trace is switched on, and the offscreen platform lets the game draw without a display.
  environment.insert(QStringLiteral("BNLOG_TRACE"), QStringLiteral("1"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  game.setProcessEnvironment(environment);
  // The working folder differs from the executable's, so finding Trace.png and Trace.log under
  // out/ shows they are written beside the game.
  game.setWorkingDirectory(folder);
  game.setProcessChannelMode(QProcess::ForwardedChannels);
  game.start(exe, {});
  ASSERT_TRUE(game.waitForStarted());
  const QString png = folder + QStringLiteral("out/Trace.png");
  // Polls up to 1200 × 100 ms (two minutes) for the first frame, stopping early if the game exits.
  for (int waited = 0;
       waited < 1200 && !QFileInfo::exists(png) && game.state() == QProcess::Running; ++waited) {
    QThread::msleep(100);
  }
  const auto readLog = [&] {
    return QString::fromUtf8(
        testing_support::ReadWholeFile(folder + QStringLiteral("out/Trace.log")));
  };
  ASSERT_TRUE(QFileInfo::exists(png)) << readLog().toStdString();
  // The game must still be running when the frame appears, so the exit checked below comes from
  // terminate(), which sends SIGTERM on Unix.
  ASSERT_EQ(game.state(), QProcess::Running) << readLog().toStdString();
  game.terminate();
  ASSERT_TRUE(game.waitForFinished(60000));
  const QString log = readLog();
  EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(game.exitCode(), 0);

  // Counts follow MakeSmallGame: one sprite, two backgrounds, one object and one room.
  for (const char* section :
       {"header", "extensions", "triggers (0)", "constants (0)", "sounds (0)", "sprites (1)",
        "backgrounds (2)", "paths (0)", "scripts (0)", "fonts (0)", "time lines (0)", "objects (1)",
        "rooms (1)", "included files (0)", "game information", "library code", "room order (1)"}) {
    EXPECT_TRUE(log.contains(QStringLiteral("section ") + QLatin1String(section)))
        << section << "\n"
        << log.toStdString();
  }
  // Each section starts where the one before it ended, and junk follows the last to the end.
  const QRegularExpression range(
      QStringLiteral("^(section .*|junk \\(\\d+\\)): 0x([0-9A-F]+)\\.\\.0x([0-9A-F]+)$"));
  qulonglong previousEnd = 0;
  int sections = 0;
  for (const QString& line : log.split('\n')) {
    const QRegularExpressionMatch match = range.match(line);
    if (!match.hasMatch()) {
      continue;
    }
    // The first matching line has nothing before it to compare with.
    if (sections > 0) {
      EXPECT_EQ(match.captured(2).toULongLong(nullptr, 16), previousEnd) << line.toStdString();
    }
    previousEnd = match.captured(3).toULongLong(nullptr, 16);
    ++sections;
  }
  // 18 is the 17 sections listed above plus the junk line.
  EXPECT_EQ(sections, 18) << "17 sections and the junk after them\n" << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("packages: Sparkle"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("title: The first room"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("icon: 32x32"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("drew room 0"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("exit 0"))) << log.toStdString();

  const QImage frame(png);
  ASSERT_EQ(frame.size(), QSize(RGameLayout::kWidth, RGameLayout::kHeight));
  EXPECT_EQ(frame.pixel(2, 2), RGameLayout::kRoomRgb);
  for (const int x : {0, 70, RGameLayout::kWidth - 1}) {
    // Row 104 is inside the strip at the left edge, in the middle and at the right edge. Row 99,
    // just above it, is still room colour.
    EXPECT_EQ(frame.pixel(x, RGameLayout::kStripTop + 4), RGameLayout::kStripRgb) << x;
    EXPECT_EQ(frame.pixel(x, RGameLayout::kStripTop - 1), RGameLayout::kRoomRgb) << x;
  }
  for (const QPoint& at : RGameLayout::kTiles) {
    // Tile (8, 80) is tested at (16, 88) for tile colour and at (7, 79) for room colour.
    EXPECT_EQ(frame.pixel(at + QPoint(RGameLayout::kTileSide / 2, RGameLayout::kTileSide / 2)),
              RGameLayout::kTileRgb);
    EXPECT_EQ(frame.pixel(at - QPoint(1, 1)), RGameLayout::kRoomRgb);
  }
  for (const QPoint& at : RGameLayout::kInstances) {
    EXPECT_EQ(frame.pixel(at), RGameLayout::kSpriteRgb);
    EXPECT_EQ(frame.pixel(at + QPoint(RGameLayout::kSpriteSide - 1, RGameLayout::kSpriteSide - 1)),
              RGameLayout::kSpriteRgb);
    // The instance at (40, 30) covers up to (51, 41), so (52, 42) shows the room.
    EXPECT_EQ(frame.pixel(at + QPoint(RGameLayout::kSpriteSide, RGameLayout::kSpriteSide)),
              RGameLayout::kRoomRgb);
  }
}

}  // namespace
}  // namespace build
