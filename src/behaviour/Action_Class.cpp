/*
 * Holds one placed action and moves it through streams and merges. An action keeps only the pair
 * (library id, action id) and looks its definition up in the process-wide library table on each
 * use. FillIn copies the definition's current fields over the stored copies when the definition is
 * found, so copies read from a stream survive only while that library is missing. Clear resets the
 * user's values to the definition's defaults, and Adjust renumbers resource references through the
 * maps a merge builds.
 */
#include "behaviour/Action_Class.h"

#include "model/Support_Stream.h"

namespace behaviour {

namespace {

// Written by SaveToStream and required by LoadFromStream; any other leading integer fails the load
// before anything else is read.
constexpr std::int32_t kVersion = 440;

// Slots 0..kMaxArguments - 1; GetArgType, GetValue and SetValue ignore or default anything else.
bool InSlots(std::int32_t index) {
  return index >= 0 && index < kMaxArguments;
}

// A count of slots that follows in the stream: never more than there are.
bool ReadSlotCount(model::CStream& str, std::int32_t& count) {
  // The count is consumed even when it is rejected; a rejected count keeps the loops that follow
  // from writing past the fixed arrays.
  count = str.ReadInteger();
  return count >= 0 && count <= kMaxArguments;
}

}  // namespace

// Only the nine kinds that name a resource have a map; the triggers map is never returned here,
// and every other kind gets null, so Adjust leaves its text alone.
const TIndexMap* TResourceMaps::ForArgument(std::int32_t kind) const {
  switch (kind) {
    case kArgSprite:
      return &sprites;
    case kArgSound:
      return &sounds;
    case kArgBackground:
      return &backgrounds;
    case kArgPath:
      return &paths;
    case kArgScript:
      return &scripts;
    case kArgObject:
      return &objects;
    case kArgRoom:
      return &rooms;
    case kArgFont:
      return &fonts;
    case kArgTimeLine:
      return &timelines;
    default:
      return nullptr;
  }
}

CAction::CAction() {
  Clear();
}

// FillIn must come first: Clear finds the definition through act_libid and act_id, and would
// otherwise look up (0, 0) and take the wrong defaults.
CAction::CAction(std::int32_t libid, std::int32_t actid) {
  FillIn(libid, actid);
  Clear();
}

void CAction::Clear() {
  act_who = -1;
  act_relative = false;
  act_isnot = false;
  const CActionDefinition* def = GetDefinition();
  // All slots are reset, not only the first ArgumentCount, and act_argtype is left untouched.
  for (std::int32_t i = 0; i < kMaxArguments; ++i) {
    act_argstring[static_cast<std::size_t>(i)] =
        def != nullptr ? def->GetArgDefault(i) : QStringLiteral("0");
  }
}

void CAction::FillIn(std::int32_t libid, std::int32_t actid) {
  act_libid = libid;
  act_id = actid;
  const CActionDefinition* def = GetDefinition();
  if (def == nullptr) {
    return;
  }
  act_kind = def->s_kind;
  act_userelative = def->s_relative;
  act_isquestion = def->s_question;
  act_useapplyto = def->s_applyto;
  act_exetype = def->s_exetype;
  act_functionname = def->s_functionname;
  act_codestring = def->s_codestring;
  act_argumentcount = def->s_argumentcount;
  act_argtype = def->s_arg_kind;
}

const CActionDefinition* CAction::GetDefinition() const {
  return ActionLibraries().FindActionDefinition(act_libid, act_id);
}

std::int32_t CAction::GetArgType(std::int32_t index) const {
  return InSlots(index) ? act_argtype[static_cast<std::size_t>(index)] : -1;
}

QString CAction::GetValue(std::int32_t index) const {
  return InSlots(index) ? act_argstring[static_cast<std::size_t>(index)] : QString();
}

void CAction::SetValue(std::int32_t index, const QString& val) {
  if (InSlots(index)) {
    act_argstring[static_cast<std::size_t>(index)] = val;
  }
}

// Starts from a blank action, so any field not reached before a failed return keeps its blank
// value.
bool CAction::LoadFromStream(model::CStream& str) {
  *this = CAction();
  if (str.ReadInteger() != kVersion) {
    return false;
  }
  const std::int32_t libid = str.ReadInteger();
  const std::int32_t actid = str.ReadInteger();
  act_libid = libid;
  act_id = actid;
  act_kind = str.ReadInteger();
  act_userelative = str.ReadBoolean();
  act_isquestion = str.ReadBoolean();
  act_useapplyto = str.ReadBoolean();
  act_exetype = str.ReadInteger();
  act_functionname = str.ReadString();
  act_codestring = str.ReadString();
  act_argumentcount = str.ReadInteger();
  std::int32_t kinds = 0;
  if (!ReadSlotCount(str, kinds)) {
    return false;
  }
  for (std::int32_t i = 0; i < kinds; ++i) {
    act_argtype[static_cast<std::size_t>(i)] = str.ReadInteger();
  }
  // When the definition is loaded, this overwrites the kind, flags, texts, count and argument
  // kinds just read with the definition's current ones.
  FillIn(libid, actid);
  act_who = str.ReadInteger();
  act_relative = str.ReadBoolean();
  std::int32_t values = 0;
  if (!ReadSlotCount(str, values)) {
    return false;
  }
  // Slots past the stored count keep what the blank action's Clear gave them.
  for (std::int32_t i = 0; i < values; ++i) {
    act_argstring[static_cast<std::size_t>(i)] = str.ReadString();
  }
  act_isnot = str.ReadBoolean();
  return true;
}

void CAction::SaveToStream(model::CStream& str) {
  // Always writes every slot of both arrays, so data written here always announce kMaxArguments
  // kinds and values.
  FillIn(act_libid, act_id);
  str.WriteInteger(kVersion);
  str.WriteInteger(act_libid);
  str.WriteInteger(act_id);
  str.WriteInteger(act_kind);
  str.WriteBoolean(act_userelative);
  str.WriteBoolean(act_isquestion);
  str.WriteBoolean(act_useapplyto);
  str.WriteInteger(act_exetype);
  str.WriteString(act_functionname);
  str.WriteString(act_codestring);
  str.WriteInteger(act_argumentcount);
  str.WriteInteger(kMaxArguments);
  for (const std::int32_t kind : act_argtype) {
    str.WriteInteger(kind);
  }
  str.WriteInteger(act_who);
  str.WriteBoolean(act_relative);
  str.WriteInteger(kMaxArguments);
  for (const QString& value : act_argstring) {
    str.WriteString(value);
  }
  str.WriteBoolean(act_isnot);
}

// A negative act_who stays as it is; any other value goes through the objects map and becomes -1
// when the merge did not take that object. Only the first ArgumentCount slots are touched, and
// only texts that parse as non-negative integers. For example, a sprite argument "3" with
// sprites.to = {5, 7, 2, 9} becomes "9", "4" becomes "-1", and a name such as "spr_x" is left as
// it is.
void CAction::Adjust(const TResourceMaps& maps) {
  if (act_who >= 0) {
    act_who = maps.objects(act_who);
  }
  for (std::int32_t i = 0; i < ArgumentCount(); ++i) {
    const TIndexMap* map = maps.ForArgument(act_argtype[static_cast<std::size_t>(i)]);
    QString& value = act_argstring[static_cast<std::size_t>(i)];
    bool isNumber = false;
    const std::int32_t old = value.toInt(&isNumber);
    if (map != nullptr && isNumber && old >= 0) {
      value = QString::number((*map)(old));
    }
  }
}

}  // namespace behaviour
