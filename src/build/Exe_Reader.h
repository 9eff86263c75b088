#pragma once

#include "build/Runner_Image.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace model {
class CProject;
class CStream;
}  // namespace model

namespace build {

// Why a game cannot start; each has its own exit code, so a script can tell them apart.
enum RunnerFailure : int {
  kRunnerStarted = 0,
  kRunnerNoFile = 10,
  kRunnerNoResources = 11,
  kRunnerNoMarkers = 12,
  kRunnerBadCount = 13,
  kRunnerBadCrc = 14,
  kRunnerBadSettings = 15,
  kRunnerNoDll = 16,
  kRunnerBadDxData = 17,
  kRunnerBadBlock = 18,
  kRunnerBadFlags = 19,
  kRunnerBadGameData = 20,
  kRunnerBadJunk = 21,
  kRunnerNoRoom = 22,
};

// What a game executable says besides its project.
struct RGameFile {
  std::int32_t gameId = 0;
  std::int32_t buildDay = 0;
  std::int32_t buildSecond = 0;
  bool debug = false;
  QStringList libraryInitCodes;
  CResourceArea resources;
};

struct RGameFileResult {
  int code = kRunnerStarted;
  QString message;
};

// One line of the runner's trace.
using TraceLine = std::function<void(const QString&)>;

// Undoes every layer the writer put on a game executable, in turn: the resource area, the
// markers searched from the data floor, n against its copy, the key stream, the CRC, the
// settings, the data block checked against the ELF's SHA-256, the scrambled block, its junk
// count, flags word and the game data, and the junk integers at the end (2000..3999 of them,
// nothing after). `file` is the whole executable; it is unscrambled in place. The project is
// the caller's, reset; on failure it holds what was read so far.
RGameFileResult ReadGameExecutable(model::CStream& file, const RRunnerLayout& layout,
                                   model::CProject& project, RGameFile& game,
                                   const TraceLine& trace);

}  // namespace build
