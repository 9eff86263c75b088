/*
 * Implements the object resource: its properties, sparse event maps per type, and the checks,
 * renumbering and stream format around them. Every lookup of another resource goes through
 * m_project, so Clear, Assign and Clone keep or copy that pointer and leave no object without a
 * project. Parent chains are walked with a step bound of the project's object count, which lets
 * GetEventRecursive, HasEventRecursive and CheckParentLoop end even on a looping chain.
 * SaveToStream runs CleanUp before writing, so a saved object holds no reference to a deleted
 * sprite, object or trigger.
 */
#include "behaviour/Object_Class.h"

#include "model/Project.h"
#include "model/Support_Stream.h"

namespace behaviour {

namespace {

// Stream format version; LoadFromStream rejects any other value.
constexpr std::int32_t kVersion = 430;
// Highest event type written to a stream and accepted from one.
constexpr std::int32_t kLastType = kEventTrigger;

bool ValidType(std::int32_t etype) {
  return etype >= 0 && etype < kEventTypes;
}

}  // namespace

CObject::CObject(model::CProject& project) : m_project(&project) {}

// Resets every field to the constructor's defaults; the project pointer is taken first so the
// fresh object belongs to the same project.
void CObject::Clear() {
  model::CProject* project = m_project;
  *this = CObject(*project);
}

// Copies every field from obj, then puts back this object's own project, so copying from an object
// of another project does not adopt that project's lists.
void CObject::Assign(const CObject& obj) {
  model::CProject* project = m_project;
  *this = obj;
  m_project = project;
}

void CObject::CleanUp() {
  const model::CResourceList& sprites = m_project->sprites;
  const model::CResourceList& objects = m_project->objects;
  if (!sprites.Exists(o_spriteindex)) {
    o_spriteindex = -1;
  }
  if (!sprites.Exists(o_mask)) {
    o_mask = -1;
  }
  if (!objects.Exists(o_parent)) {
    o_parent = kNoParent;
  }
  // Collision events are numbered by object index and trigger events by trigger index, so entries
  // whose index no longer exists are erased whole.
  std::erase_if(o_events[kEventCollision],
                [&](const auto& entry) { return !objects.Exists(entry.first); });
  std::erase_if(o_events[kEventTrigger],
                [&](const auto& entry) { return !m_project->triggers.Exists(entry.first); });
}

bool CObject::EventExistsDirect(std::int32_t etype, std::int32_t enumb) const {
  if (!ValidType(etype)) {
    return false;
  }
  const auto& events = o_events[static_cast<std::size_t>(etype)];
  const auto found = events.find(enumb);
  // An entry holding no actions counts as absent; GetEventDirect creates such entries on access.
  return found != events.end() && !found->second.Empty();
}

CEvent* CObject::GetEventDirect(std::int32_t etype, std::int32_t enumb) {
  if (!ValidType(etype) || enumb < 0 || enumb > kMaxEventNumber) {
    return nullptr;
  }
  // operator[] creates an empty event for a new number; the returned pointer stays valid until
  // that entry is erased or the map replaced.
  return &o_events[static_cast<std::size_t>(etype)][enumb];
}

bool CObject::HasEventDirect(std::int32_t etype) const {
  if (!ValidType(etype)) {
    return false;
  }
  for (const auto& [number, event] : o_events[static_cast<std::size_t>(etype)]) {
    if (!event.Empty()) {
      return true;
    }
  }
  return false;
}

CObject* CObject::Parent() const {
  // kNoParent and any other negative value mean no parent without a list lookup.
  if (o_parent < 0 || !m_project->objects.Exists(o_parent)) {
    return nullptr;
  }
  return m_project->objects.GetAs<CObject>(o_parent);
}

CEvent* CObject::GetEventRecursive(std::int32_t etype, std::int32_t enumb) {
  CObject* object = this;
  // At most Count()+1 objects are examined; a chain longer than that can only be a loop.
  for (int steps = 0; steps <= m_project->objects.Count(); ++steps) {
    if (object->EventExistsDirect(etype, enumb)) {
      return object->GetEventDirect(etype, enumb);
    }
    object = object->Parent();
    if (object == nullptr) {
      break;
    }
  }
  // Nothing with actions was found up the chain: this object's own entry, created empty if needed.
  return GetEventDirect(etype, enumb);
}

bool CObject::HasEventRecursive(std::int32_t etype) const {
  const CObject* object = this;
  for (int steps = 0; steps <= m_project->objects.Count() && object != nullptr; ++steps) {
    if (object->HasEventDirect(etype)) {
      return true;
    }
    object = object->Parent();
  }
  return false;
}

bool CObject::CheckParentLoop() const {
  const std::int32_t slotCount = m_project->objects.Count();
  const CObject* object = this;
  // Following Count()+1 parent links without reaching an end means some object repeats; e.g. with
  // 3 objects, 4 successful steps prove a loop.
  for (std::int32_t steps = 0; steps <= slotCount; ++steps) {
    object = object->Parent();
    if (object == nullptr) {
      return false;
    }
  }
  return true;
}

void CObject::Adjust(const TResourceMaps& maps) {
  // Negative sprite and mask values mean none and are not mapped.
  if (o_spriteindex >= 0) {
    o_spriteindex = maps.sprites(o_spriteindex);
  }
  if (o_mask >= 0) {
    o_mask = maps.sprites(o_mask);
  }
  if (o_parent != kNoParent) {
    o_parent = maps.objects(o_parent);
  }
  // Events numbered by another project's objects and triggers move to the numbers those
  // resources have now; those that found no place are dropped.
  const auto renumber = [](std::map<std::int32_t, CEvent>& events, const TIndexMap& map,
                           std::int32_t count) {
    std::map<std::int32_t, CEvent> moved;
    for (auto& [number, event] : events) {
      const std::int32_t now = map(number);
      // A mapped number outside 0..count-1 drops the event; filling a fresh map keeps old and new
      // numbers from colliding during the walk.
      if (now >= 0 && now < count) {
        moved[now] = std::move(event);
      }
    }
    events = std::move(moved);
  };
  renumber(o_events[kEventCollision], maps.objects, maps.objectCount);
  renumber(o_events[kEventTrigger], maps.triggers, maps.triggerCount);
  // After renumbering, each event adjusts its own actions' references with the same maps.
  for (auto& events : o_events) {
    for (auto& [number, event] : events) {
      event.Adjust(maps);
    }
  }
}

bool CObject::LoadFromStream(model::CStream& str) {
  Clear();
  if (str.ReadInteger() != kVersion) {
    return false;
  }
  o_spriteindex = str.ReadInteger();
  o_solid = str.ReadBoolean();
  o_visible = str.ReadBoolean();
  o_depth = str.ReadInteger();
  o_persistent = str.ReadBoolean();
  o_parent = str.ReadInteger();
  o_mask = str.ReadInteger();
  // Types 0..last follow, each as number and event pairs closed by a negative number; a negative
  // last reads no events.
  const std::int32_t last = str.ReadInteger();
  if (last > kLastType) {
    return false;
  }
  for (std::int32_t etype = 0; etype <= last; ++etype) {
    for (;;) {
      const std::int32_t number = str.ReadInteger();
      if (number < 0) {
        break;
      }
      // Null for a number past kMaxEventNumber, which ends the load as damaged.
      CEvent* event = GetEventDirect(etype, number);
      if (event == nullptr || !event->LoadFromStream(str)) {
        return false;
      }
    }
  }
  return true;
}

bool CObject::SaveToStream(model::CStream& str, bool /*exemode*/) {
  CleanUp();
  str.WriteInteger(kVersion);
  str.WriteInteger(o_spriteindex);
  str.WriteBoolean(o_solid);
  str.WriteBoolean(o_visible);
  str.WriteInteger(o_depth);
  str.WriteBoolean(o_persistent);
  str.WriteInteger(o_parent);
  str.WriteInteger(o_mask);
  // Every type slot is written below, so the reader is told kLastType is the last.
  str.WriteInteger(kLastType);
  for (auto& events : o_events) {
    // Numbers go out highest first; empty events are left out, and -1 closes each type.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (!it->second.Empty()) {
        str.WriteInteger(it->first);
        it->second.SaveToStream(str);
      }
    }
    str.WriteInteger(-1);
  }
  return true;
}

std::unique_ptr<model::CRecord> CObject::Clone() const {
  return std::make_unique<CObject>(*this);
}

void CleanUpObjects(model::CProject& project) {
  // GetAs yields null for a slot holding no object, which is skipped.
  for (int i = 0; i < project.objects.Count(); ++i) {
    if (auto* object = project.objects.GetAs<CObject>(i)) {
      object->CleanUp();
    }
  }
}

}  // namespace behaviour
