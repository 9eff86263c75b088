#pragma once

#include "model/Constant_Class.h"
#include "model/GameInfo_Class.h"
#include "model/Settings_Class.h"
#include "model/Support_Stream.h"
#include "platform/Support_DateTime.h"

#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace model {
class CProject;
class CRecord;
}  // namespace model

namespace behaviour {
class CPackageTable;
}

namespace shell {

// Resource export files (".vzres"): any choice of a project's resource kinds and collections,
// with names, last-change times and tree places, merged into another project by name.

// The parts of the file, in the order it holds them.
enum EResourcePart : int {
  kPartSprites,
  kPartSounds,
  kPartBackgrounds,
  kPartPaths,
  kPartScripts,
  kPartFonts,
  kPartTimeLines,
  kPartObjects,
  kPartRooms,
  kPartConstants,
  kPartIncludedFiles,
  kPartExtensions,
  kPartTriggers,
  kPartGameInfo,
  kPartSettings,
  kPartCount
};
using TResourceParts = std::bitset<kPartCount>;
inline constexpr int kResourceKindParts = kPartConstants;

// The resource kind of one of the first nine parts.
int PartKind(int part);

// How an import settles a name the project already has.
enum class EConflictRule : int {
  KeepOriginal = 1,
  AlwaysReplace = 2,
  KeepLastChanged = 3,
  KeepBoth = 4,
};

// What export and import need from the program around them.
struct RResourceContext {
  // The installed extension packages, attached to the project's list of used ones; nullptr when
  // none are installed.
  behaviour::CPackageTable* packages = nullptr;
  // Loads the action libraries anew once an import marked packages used.
  std::function<void()> reloadLibraries;
};

// Whether every resource, included file, installed package and trigger is the first of its kind
// with its name (exact), which is what import and export match by.
bool NamesUnique(const model::CProject& project, const RResourceContext& context);

// The file's content: one compressed block, compressed on every core. Rooms are cleaned up first,
// as saving does; nothing else in the project changes. False when a record cannot be written.
// `progress` gets the percentage compressed.
bool WriteResources(model::CProject& project, const TResourceParts& parts, model::CStream& file,
                    const std::function<void(int percent)>& progress = {});

// One import: the whole file is read and checked before anything is applied, so a damaged file
// changes nothing.
class CResourceImport {
 public:
  enum class ERead { Read, NewerVersion, Damaged };

  CResourceImport();
  ~CResourceImport();
  CResourceImport(const CResourceImport&) = delete;
  CResourceImport& operator=(const CResourceImport&) = delete;

  // Records are made by `project`'s lists, the project the import is applied to.
  ERead Read(model::CStream& file, const model::CProject& project);
  ERead ReadFile(const QString& fileName, const model::CProject& project);
  // Why the file was refused, for those who want to know (the program's message is general).
  const QString& Reason() const { return m_reason; }
  // The parts the file holds.
  TResourceParts Included() const;

  // Merges the `chosen` parts the file holds into `project`. New resources go to their tree
  // paths, below a group named `group` when that is not empty; references inside the records
  // this import wrote are translated to the project's slots by name. Runs once.
  void Apply(model::CProject& project, const TResourceParts& chosen, EConflictRule rule,
             const QString& group, const RResourceContext& context);

 private:
  struct RSlot {
    bool exists = false;
    QString name;
    platform::TDateTime time = 0;
    std::unique_ptr<model::CRecord> record;
  };
  // A resource kind, the included files or the triggers.
  struct RSlots {
    bool included = false;
    platform::TDateTime time = 0;  // the triggers' collection time
    std::vector<RSlot> entries;
    // The tree list: path and slot, entries that name no slot of the file left out.
    std::vector<std::pair<QString, std::int32_t>> tree;
  };
  // Game information and settings, read into copies of their own.
  template <typename T>
  struct RWhole {
    bool included = false;
    platform::TDateTime time = 0;
    std::optional<T> section;
  };

  void ReadSlots(model::CStream& str, RSlots& part, bool withTime,
                 const std::function<std::unique_ptr<model::CRecord>()>& make);
  void ReadTree(model::CStream& str, RSlots& part);
  bool TakesPart(int part, const TResourceParts& chosen) const;

  std::array<RSlots, kResourceKindParts> m_kinds;
  bool m_constantsIncluded = false;
  platform::TDateTime m_constantsTime = 0;
  std::vector<model::CConstants::Constant> m_constants;
  RSlots m_includedFiles;
  bool m_extensionsIncluded = false;
  QStringList m_extensions;
  RSlots m_triggers;
  RWhole<model::CGameInformation> m_gameInfo;
  RWhole<model::CGameSettings> m_settings;
  QString m_reason;
};

// The whole commands with their messages. `choose` is the export or import window: it gets the
// parts and answers false for Cancel. True when the file was written or the import applied.
bool ExportResources(model::CProject& project, const QString& fileName,
                     const std::function<bool(TResourceParts& parts)>& choose,
                     const RResourceContext& context);

struct RImportChoice {
  TResourceParts available;  // what the file holds
  TResourceParts chosen;
  EConflictRule rule = EConflictRule::KeepLastChanged;
  bool newGroup = false;
};
// `reason`, when given, receives why a file was refused.
bool ImportResources(model::CProject& project, const QString& fileName,
                     const std::function<bool(RImportChoice& choice)>& choose,
                     const RResourceContext& context, QString* reason = nullptr);

}  // namespace shell
