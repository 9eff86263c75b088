#pragma once

#include "model/Constant_Class.h"
#include "model/DataNew_Class.h"
#include "model/GameInfo_Class.h"
#include "model/Resource_List.h"
#include "model/Resource_Tree.h"
#include "model/Room_Class.h"
#include "model/Settings_Class.h"
#include "model/Trigger_Class.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace model {

class CProject;

// Record classes of the areas above the model (objects and time lines) join the resource lists
// through this: registered once at start-up, before the first project is made. A project made
// earlier keeps lists that cannot hold those records.
using ProjectRecordFactory = std::function<std::unique_ptr<CRecord>(CProject&)>;
void RegisterRecordClass(int kind, ProjectRecordFactory factory);

// What rooms need of an object record: its sprite and depth. The object class registers this
// with itself; without it, objects have no sprite and depth 0.
struct RObjectInfo {
  std::int32_t sprite = -1;
  std::int32_t depth = 0;
  bool visible = true;
};
void RegisterObjectInfo(std::function<RObjectInfo(const CRecord&)> info);

// The extension packages a project uses, by name; names of packages this machine lacks stay in
// the list (unused) so that saving keeps them.
struct CUsedExtensions {
  QStringList names;
  bool changed = false;
};

// One project: every section of the project file with its changed flag. The program keeps one
// for its whole run (Project()); it is reset, never replaced, so references to its sections stay
// valid. Tests make their own.
class CProject {
 public:
  // Resets to the empty new project (advanced mode decides where the tree's entries go).
  explicit CProject(bool advancedMode = true);
  CProject(const CProject&) = delete;
  CProject& operator=(const CProject&) = delete;

  // The version of the file the project was read from; the current version for a new project.
  std::int32_t fileVersion = 0;
  std::int32_t gameId = 0;
  std::array<std::uint8_t, 16> guid{};

  CGameSettings settings;
  CTriggerList triggers;
  CConstants constants;
  CResourceList sounds;
  CResourceList sprites;
  CResourceList backgrounds;
  CResourceList paths;
  CResourceList scripts;
  CResourceList fonts;
  CResourceList timelines;
  CResourceList objects;
  CResourceList rooms;
  // The last room-instance and tile identifiers given out.
  std::int32_t lastInstanceId = 100000;
  std::int32_t lastTileId = 10000000;
  CIncludedFiles includedFiles;
  CUsedExtensions extensions;
  CGameInformation gameInfo;
  CResourceTree tree;

  // The list of a resource kind; nullptr for the single entries and unknown kinds.
  CResourceList* List(int kind);
  const CResourceList* List(int kind) const;

  // The empty new project: a new game identifier and GUID, every section cleared, the default
  // tree; no changed flag set.
  void Reset(bool advancedMode);
  // True while any section has unsaved changes.
  bool Changed() const;
  void ClearChanged();
  // A new game identifier with a new GUID, as when the user types another identifier.
  void NewIdentity();
  void NewGuid();
  // The GUID's sixteen bytes as upper-case hexadecimal, in memory order.
  QString GuidText() const;

 private:
  std::array<CResourceList*, 9> Lists();
  std::array<const CResourceList*, 9> Lists() const;
  CResourceList::Factory RegisteredFactory(int kind);
};

// Rooms' questions about objects and sprites, answered from the project's lists.
class CProjectRoomLookup final : public CRoomLookup {
 public:
  explicit CProjectRoomLookup(const CProject& project) : m_project(project) {}
  bool ObjectExists(int obj) const override;
  int ObjectSprite(int obj) const override;
  int ObjectDepth(int obj) const override;
  bool ObjectVisible(int obj) const override;
  bool SpriteBox(int spr, RSpriteBox& box) const override;

 private:
  RObjectInfo InfoOf(int obj) const;
  const CProject& m_project;
};

// The project of this run of the program.
CProject& Project();

}  // namespace model
