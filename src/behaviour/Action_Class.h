#pragma once

#include "behaviour/Action_Library.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace model {
class CStream;
}

namespace behaviour {

// Old index to new index for one resource kind, when resources are merged in from another
// project; -1 for an index the merge did not take over.
struct TIndexMap {
  std::vector<std::int32_t> to;
  std::int32_t operator()(std::int32_t old) const {
    return old >= 0 && old < static_cast<std::int32_t>(to.size())
               ? to[static_cast<std::size_t>(old)]
               : -1;
  }
};

// Everything a merge renumbers, and the sizes of the project merged into.
struct TResourceMaps {
  TIndexMap sprites;
  TIndexMap sounds;
  TIndexMap backgrounds;
  TIndexMap paths;
  TIndexMap scripts;
  TIndexMap objects;
  TIndexMap rooms;
  TIndexMap fonts;
  TIndexMap timelines;
  TIndexMap triggers;
  std::int32_t objectCount = 0;
  std::int32_t triggerCount = 0;

  // The map of an argument kind that names a resource; none for the other kinds.
  const TIndexMap* ForArgument(std::int32_t kind) const;
};

// One placed action: which definition it comes from, copies of what the definition said (so a
// project keeps working and keeps its data when a library is missing), and the user's values.
class CAction {
 public:
  std::int32_t act_libid = 0;
  std::int32_t act_id = 0;
  std::int32_t act_kind = kActionNormal;
  bool act_userelative = false;
  bool act_isquestion = false;
  bool act_useapplyto = false;
  std::int32_t act_exetype = 0;
  QString act_functionname;
  QString act_codestring;
  std::int32_t act_argumentcount = 0;
  std::array<std::int32_t, kMaxArguments> act_argtype{};
  std::int32_t act_who = -1;
  bool act_relative = false;
  std::array<QString, kMaxArguments> act_argstring;
  bool act_isnot = false;

  // A blank action.
  CAction();
  // The action of that definition, with its default values.
  CAction(std::int32_t libid, std::int32_t actid);

  // The user's choices back to the definition's defaults ("0" without a definition).
  void Clear();
  // Takes the ids and, when the definition is loaded, its current copies.
  void FillIn(std::int32_t libid, std::int32_t actid);
  const CActionDefinition* GetDefinition() const;
  // The argument count as a slot count.
  std::int32_t ArgumentCount() const { return ArgumentSlots(act_argumentcount); }

  // -1 outside the slots.
  std::int32_t GetArgType(std::int32_t index) const;
  // Empty outside the slots.
  QString GetValue(std::int32_t index) const;
  void SetValue(std::int32_t index, const QString& val);

  // Version 440. False on another version or more slots than there are; a StreamError passes
  // through when the data end early.
  bool LoadFromStream(model::CStream& str);
  // Refreshes the copies from the definition first, when there is one.
  void SaveToStream(model::CStream& str);

  void Adjust(const TResourceMaps& maps);

  friend bool operator==(const CAction&, const CAction&) = default;
};

}  // namespace behaviour
