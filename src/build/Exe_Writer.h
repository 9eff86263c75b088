#pragma once

#include "build/Runner_Image.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace model {
class CProject;
class CGameSettings;
}  // namespace model

namespace build {

// The runner's files and what they must hold.
struct RRunnerFiles {
  QString rundata;
  QString dxdata;
  // CheckSum of "rundata" as packed; 0 switches the test off.
  std::int32_t checkSum = 0;
  RRunnerLayout layout;
};
// "rundata" and "dxdata" of the program's folder with the figures they were packed with.
RRunnerFiles InstalledRunnerFiles();

// What one executable is made from.
struct RGameSource {
  model::CProject& project;
  const model::ProjectFileContext& context;
  // The open project's file: an output of that name is refused.
  QString projectFile;
  RRunnerFiles runner = InstalledRunnerFiles();
};

enum ExeResult : int {
  kExeWritten = 0,
  kExeNoRunnerData = 1,
  kExeNoDlls = 2,
  kExeNoGameData = 3,
  kExeNoDirectory = 4,
  kExeNoGameFile = 5,
};
// The message of a failure code ("Error Creating Stand-Alone: ..."); codes outside 1..5 read as 1.
QString ExeErrorMessage(int code);

// Build day and second of a test run: whole days since 30 December 1899 (the day has begun, so
// it is never rounded up) and the seconds of that day, 0..86399.
struct RBuildTime {
  std::int32_t day = 0;
  std::int32_t second = 0;
};
RBuildTime BuildTimeOf(double dateTime);

// Writes the executable (see the layout in Exe_Writer.cpp) and returns 0 or the failure code.
// The file appears complete, executable, or not at all.
int BuildGameExecutable(const QString& fileName, bool debug, bool testRun, RGameSource& game);
// The same under the progress window "Saving Executable...", showing the failure's message;
// true on success.
bool WriteGameExecutable(const QString& fileName, bool debug, bool testRun, RGameSource& game);

// The writer's steps on the runner image, exposed for tests.
// Replaces the main icon of `image` by the icon file `ico`: false (image unchanged) when the
// icon fails the check or its resources would reach past `layout.dataFloor`.
bool ReplaceImageIcon(QByteArray& image, const QByteArray& ico, const RRunnerLayout& layout);
// The executable in memory from the patched image, the settings in executable form, "dxdata"
// and the protected block's content (junk, flags, game data, junk), which is scrambled in
// place. Nothing when it would pass what a stream can hold.
std::optional<model::CStream> AssembleExecutable(QByteArray image, const RRunnerLayout& layout,
                                                 std::int32_t gameId, RBuildTime time, bool debug,
                                                 const model::CStream& settings,
                                                 const model::CStream& dxdata,
                                                 model::CStream& inner);
// Puts the version numbers and texts of `settings` into the placeholder version block.
void PatchVersionInfo(QByteArray& image, const model::CGameSettings& settings);

}  // namespace build
