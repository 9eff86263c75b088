#pragma once

#include "behaviour/Action_Class.h"

#include <cstdint>
#include <vector>

namespace model {
class CStream;
}

namespace behaviour {

// The ordered actions of one event of an object, or of one moment of a time line. An event
// without actions counts as absent everywhere.
class CEvent {
 public:
  std::vector<CAction> e_actions;

  std::int32_t Count() const { return static_cast<std::int32_t>(e_actions.size()); }
  bool Empty() const { return e_actions.empty(); }
  // None outside 0..count - 1.
  CAction* GetAction(std::int32_t index);
  const CAction* GetAction(std::int32_t index) const;

  void Clear() { e_actions.clear(); }
  void Assign(const CEvent& evt) { e_actions = evt.e_actions; }
  // Copies of `evt`'s actions after these.
  void Merge(const CEvent& evt);
  // A new action of that definition (library id 0: a blank one), appended.
  CAction& Add(std::int32_t libid, std::int32_t actid);
  // The same, placed at `index` (clamped to the list).
  CAction& Insert(std::int32_t index, std::int32_t libid, std::int32_t actid);
  // Nothing for an index outside the list.
  void Delete(std::int32_t index);
  // The action ends up directly before the one that was at `newindex` (at the end for the count).
  void Move(std::int32_t index, std::int32_t newindex);
  void Adjust(const TResourceMaps& maps);

  // Version 400. False on another version, an absurd count or an action that does not read; a
  // StreamError passes through when the data end early.
  bool LoadFromStream(model::CStream& str);
  void SaveToStream(model::CStream& str);

  friend bool operator==(const CEvent&, const CEvent&) = default;
};

}  // namespace behaviour
