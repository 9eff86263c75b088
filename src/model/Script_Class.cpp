/*
 * Stores a script's text as a version integer followed by the string; reading accepts 400 or 800,
 * writing always emits 800 whatever exemode says, and Clone copies through Assign.
 */
#include "model/Script_Class.h"

#include "model/Support_Stream.h"

namespace model {

namespace {

constexpr std::int32_t kVersion = 800;
constexpr std::int32_t kOldVersion = 400;

}  // namespace

void CScript::Clear() {
  s_text.clear();
}

void CScript::Assign(const CScript& obj) {
  s_text = obj.s_text;
}

bool CScript::LoadFromStream(CStream& str) {
  const std::int32_t version = str.ReadInteger();
  // Any other version fails before the text is read, so s_text keeps its old value.
  if (version != kVersion && version != kOldVersion) {
    return false;
  }
  s_text = str.ReadString();
  return true;
}

bool CScript::SaveToStream(CStream& str, bool /*exemode*/) {
  str.WriteInteger(kVersion);
  str.WriteString(s_text);
  return true;
}

std::unique_ptr<CRecord> CScript::Clone() const {
  auto copy = std::make_unique<CScript>();
  copy->Assign(*this);
  return copy;
}

}  // namespace model
