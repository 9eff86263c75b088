/*
 * Checks the folder helpers and the seeded random source. The program folder falls back to the
 * executable's folder, the user files folder follows the project file only while that file's
 * folder exists, and reseeding replays the same draws within their bounds.
 */
#include "platform/Platform_Folders.h"

#include "platform/Support_Random.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ProgramFolder, IsTheExecutableFolderUnlessSetForTests) {
  EXPECT_EQ(ExecutableFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
  EXPECT_EQ(ProgramFolder(), ExecutableFolder());

  // The override comes back with a trailing slash added.
  SetProgramFolder(QStringLiteral("/opt/somewhere"));
  EXPECT_EQ(ProgramFolder(), QStringLiteral("/opt/somewhere/"));
  // An empty text clears the override.
  SetProgramFolder(QString());
  EXPECT_EQ(ProgramFolder(), ExecutableFolder());
}

TEST(UserFilesFolder, IsTheProjectsFolderWhileItExistsElseHome) {
  const QString home = QDir::homePath() + QLatin1Char('/');
  EXPECT_EQ(UserFilesFolder(), home);
  const QString folder = testing_support::FreshFolder();
  SetProjectFile(folder + QStringLiteral("game.vz81"));
  EXPECT_EQ(UserFilesFolder(), folder);
  // Once the folder is gone the answer is home again, although the project file is still set.
  QDir(folder).removeRecursively();
  EXPECT_EQ(UserFilesFolder(), home);
  SetProjectFile(QString());
  EXPECT_EQ(UserFilesFolder(), home);
}

TEST(Random, SeedingRepeatsTheDrawsAndRangesHold) {
  SeedRandom(42);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) {
    first.push_back(RandomInt(100, 599));
  }
  SeedRandom(42);
  for (int i = 0; i < 50; ++i) {
    const int draw = RandomInt(100, 599);
    EXPECT_EQ(draw, first[i]);
    EXPECT_GE(draw, 100);
    EXPECT_LE(draw, 599);
  }
  for (int i = 0; i < 1000; ++i) {
    const double real = RandomReal();
    ASSERT_GE(real, 0.0);
    ASSERT_LT(real, 1.0);
  }
}

}  // namespace
}  // namespace platform
