#pragma once

#include "behaviour/Event_Class.h"
#include "behaviour/Event_Names.h"
#include "model/Support_Record.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace model {
class CProject;
}

namespace behaviour {

inline constexpr std::int32_t kNoParent = -100;
// Event numbers are indexes of objects and triggers or small codes; larger ones come only from
// damaged files.
inline constexpr std::int32_t kMaxEventNumber = 1 << 24;

// An object resource: its properties and its events, which a child inherits from its parent
// where it has none of its own. An object belongs to one project, whose lists its references
// are checked against.
class CObject final : public model::CRecord {
 public:
  explicit CObject(model::CProject& project);

  std::int32_t o_spriteindex = -1;
  bool o_solid = false;
  bool o_visible = true;
  std::int32_t o_depth = 0;
  bool o_persistent = false;
  std::int32_t o_parent = kNoParent;
  std::int32_t o_mask = -1;
  // Per type, the events by number; kept sparse, so no number read from a file sizes anything.
  std::array<std::map<std::int32_t, CEvent>, kEventTypes> o_events;

  void Clear() override;
  // Properties and every event, also those without actions.
  void Assign(const CObject& obj);

  // References to resources that are gone are dropped: sprite and mask become -1, the parent
  // no parent, and collision and trigger events of missing objects and triggers lose their
  // actions.
  void CleanUp();

  bool EventExistsDirect(std::int32_t etype, std::int32_t enumb) const;
  // The event, made empty when there is none yet; none for a type outside 0..11 or a number
  // outside 0..kMaxEventNumber.
  CEvent* GetEventDirect(std::int32_t etype, std::int32_t enumb);
  bool HasEventDirect(std::int32_t etype) const;
  // The first event with actions up the parent chain, else this object's own. A chain read from
  // a file may loop, so the walk stops after as many steps as there are objects.
  CEvent* GetEventRecursive(std::int32_t etype, std::int32_t enumb);
  bool HasEventRecursive(std::int32_t etype) const;
  bool CheckParentLoop() const;

  void Adjust(const TResourceMaps& maps);

  // Version 430. False on another version, a last event type above 11, an event number past
  // kMaxEventNumber or an event that does not read.
  bool LoadFromStream(model::CStream& str) override;
  // Cleans up first; the same in executable form.
  bool SaveToStream(model::CStream& str, bool exemode) override;
  std::unique_ptr<model::CRecord> Clone() const override;

 private:
  // The parent, when it is an existing object of the project.
  CObject* Parent() const;

  model::CProject* m_project;
};

// After an object is deleted: every remaining object drops its references to it.
void CleanUpObjects(model::CProject& project);

}  // namespace behaviour
