/*
 * Keeps one event's actions in a vector and edits them by index, ignoring or clamping indices
 * outside the list. The actions are read and written as a version 400 record: the version, the
 * count, then each action's own record.
 */
#include "behaviour/Event_Class.h"

#include "model/Support_Stream.h"

#include <algorithm>

namespace behaviour {

namespace {

constexpr std::int32_t kVersion = 400;
// The smallest action record: version, two ids, kind, three Booleans, execution type, two
// texts, the argument count, two slot counts, who, relative and not.
constexpr std::size_t kMinActionRecord = 16 * 4;

}  // namespace

CAction* CEvent::GetAction(std::int32_t index) {
  return index >= 0 && index < Count() ? &e_actions[static_cast<std::size_t>(index)] : nullptr;
}

const CAction* CEvent::GetAction(std::int32_t index) const {
  return index >= 0 && index < Count() ? &e_actions[static_cast<std::size_t>(index)] : nullptr;
}

void CEvent::Merge(const CEvent& evt) {
  if (&evt == this) {
    // Copies first, because inserting a vector's own range into itself can reallocate while its
    // iterators are in use.
    const std::vector<CAction> copy = evt.e_actions;
    e_actions.insert(e_actions.end(), copy.begin(), copy.end());
    return;
  }
  e_actions.insert(e_actions.end(), evt.e_actions.begin(), evt.e_actions.end());
}

CAction& CEvent::Add(std::int32_t libid, std::int32_t actid) {
  // Library id 0 gives a default action, and `actid` is ignored.
  if (libid == 0) {
    return e_actions.emplace_back();
  }
  return e_actions.emplace_back(libid, actid);
}

CAction& CEvent::Insert(std::int32_t index, std::int32_t libid, std::int32_t actid) {
  // An index past the end appends; a negative one inserts first.
  const std::int32_t at = std::clamp(index, 0, Count());
  CAction action = libid == 0 ? CAction() : CAction(libid, actid);
  return *e_actions.insert(e_actions.begin() + at, std::move(action));
}

void CEvent::Delete(std::int32_t index) {
  if (index >= 0 && index < Count()) {
    e_actions.erase(e_actions.begin() + index);
  }
}

void CEvent::Move(std::int32_t index, std::int32_t newindex) {
  if (index < 0 || index >= Count() || newindex < 0 || newindex > Count()) {
    return;
  }
  // Copied before the insertion, which may reallocate and would invalidate a reference into the
  // vector.
  CAction moved = e_actions[static_cast<std::size_t>(index)];
  e_actions.insert(e_actions.begin() + newindex, std::move(moved));
  // Inserting before the original shifts it one place right. For [A,B,C], Move(2,0) gives
  // [C,A,B,C], then deletes index 3 to leave [C,A,B]. Move(0,3) gives [A,B,C,A], then deletes
  // index 0 to leave [B,C,A].
  Delete(newindex < index ? index + 1 : index);
}

void CEvent::Adjust(const TResourceMaps& maps) {
  for (CAction& action : e_actions) {
    action.Adjust(maps);
  }
}

bool CEvent::LoadFromStream(model::CStream& str) {
  // Cleared first, so every false return leaves the event empty.
  Clear();
  if (str.ReadInteger() != kVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  // Each action takes at least kMinActionRecord bytes, so a count larger than the remaining data
  // can hold is refused before anything is resized.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kMinActionRecord) {
    return false;
  }
  e_actions.resize(static_cast<std::size_t>(count));
  for (CAction& action : e_actions) {
    if (!action.LoadFromStream(str)) {
      Clear();
      return false;
    }
  }
  return true;
}

void CEvent::SaveToStream(model::CStream& str) {
  str.WriteInteger(kVersion);
  str.WriteInteger(Count());
  for (CAction& action : e_actions) {
    action.SaveToStream(str);
  }
}

}  // namespace behaviour
