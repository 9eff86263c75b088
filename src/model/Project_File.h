#pragma once

#include <QString>
#include <QStringList>

#include "model/Support_Blocks.h"
#include "model/Support_Stream.h"

#include <functional>
#include <vector>

namespace model {

class CProject;
class CStream;

constexpr std::int32_t kProjectMagic = 1234321;
constexpr std::int32_t kProjectVersion = 810;

// What reading and writing a project needs from outside the model.
struct ProjectFileContext {
  // Where the tree's advanced-mode entries go.
  bool advancedMode = true;
  // Whether an extension package of this name is installed; a used package that is not is
  // reported (and kept, unused, for the file).
  std::function<bool(const QString&)> isPackageInstalled;
  // The initialisation code of each loaded action library, in load order, for the runner.
  QStringList libraryInitCodes;
  // The executable form of the used packages and the packages they use, after the section's
  // version and count. Without them only a game that uses no package can be written or read.
  std::function<bool(CStream&, const QStringList& used)> writeExeExtensions;
  std::function<bool(CStream&, std::int32_t count)> readExeExtensions;
  // Threads that compress and inflate the file's blocks: 0 as many as the cores, 1 only the
  // calling one. The file is the same whatever the number.
  int threads = 0;
  // Rooms drop the instances and tiles of deleted resources before they are written, as saving
  // does; a recovery copy leaves the live rooms (and the room windows over them) alone.
  bool cleanRooms = true;
};

// Where each section of a game's data lies, for a runner's trace: its name, its count of
// elements (-1 for a section without), and its start and end offsets in the data.
using GameDataTrace = std::function<void(const QString& section, std::int32_t count,
                                         std::size_t start, std::size_t end)>;

struct BackupPolicy {
  bool keepBackups = false;
  int maxBackups = 1;
};

// The file operations of saving, so that tests can make any one of them fail (tests run as root,
// where permissions cannot). The default is the real file system.
class SaveFileSystem {
 public:
  virtual ~SaveFileSystem() = default;
  virtual bool Write(const QString& path, const CStream& stream);
  virtual bool Rename(const QString& from, const QString& to);
  virtual bool Remove(const QString& path);
  virtual bool Exists(const QString& path);
  // The names in `folder` that start with `prefix`.
  virtual QStringList Names(const QString& folder, const QString& prefix);
};

// Where the compressed blocks of a file of the current versions lie, found without inflating any,
// as loading finds them to inflate them ahead; as far as the file is what those versions write.
std::vector<CBlockPrefetch::Block> ProjectFileBlocks(const CStream& file);

// Reads a whole project from `str` into `project`, which the caller has reset. Shows the magic
// and version messages; false on any failure (sections read so far stay). StreamError passes.
bool ReadProject(CStream& str, CProject& project, const ProjectFileContext& context);
// Writes the whole project in project form; false when a record cannot be written.
bool WriteProject(CStream& str, CProject& project, const ProjectFileContext& context);

// Saving in steps: the project written with its compressing put off (on the thread that owns
// the project, quickly, without showing anything), then every block compressed on as many
// threads as asked and the file put together (on any thread, the project no longer needed).
// The file is the one WriteProject writes.
struct RProjectBlocks {
  CStream frame;
  std::vector<RDeferredBlock> blocks;
};
bool WriteProjectBlocks(RProjectBlocks& written, CProject& project,
                        const ProjectFileContext& context);
// `progress` gets the blocks done and their count, on the calling thread. Raises what
// compressing raised (memory).
CStream FinishProjectBlocks(
    RProjectBlocks& written, int threads,
    const std::function<void(std::size_t done, std::size_t count)>& progress = {});

// The game data proper of an executable: game id, GUID and every section in executable form,
// in the runner's order (packages first, rooms cleaned up before they are written). False when
// a section cannot be written.
bool WriteGameData(CStream& str, CProject& project, const ProjectFileContext& context);
// The inverse, into a project the caller has reset; the libraries' initialisation codes go to
// `libraryInitCodes`. False on any section that is not what WriteGameData writes; a StreamError
// passes.
bool ReadGameData(CStream& str, CProject& project, const ProjectFileContext& context,
                  QStringList& libraryInitCodes, const GameDataTrace& trace = {});

// The load driver: on success the project holds the file with no changed flag set; on failure
// the messages have been shown and the project is the empty new one (unless the file could not
// be read at all, when the project is untouched).
bool LoadProject(const QString& fileName, CProject& project, const ProjectFileContext& context);
// The save driver: the file is written completely beside the old one and moved into place only
// when complete, backups rotating just before; a failure at any step leaves the file and its
// backups as they were, shows the message and keeps the changed flags.
bool SaveProject(const QString& fileName, CProject& project, const ProjectFileContext& context,
                 const BackupPolicy& backups, SaveFileSystem& files);
bool SaveProject(const QString& fileName, CProject& project, const ProjectFileContext& context,
                 const BackupPolicy& backups);

}  // namespace model
