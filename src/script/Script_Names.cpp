#include "script/Script_Names.h"

#include "model/Project.h"
#include "model/Support_Section.h"
#include "script/Builtin_Names.h"

namespace script {

namespace {

const IExtensionNames* g_extensions = nullptr;

// A constant of the language or of a package in use: the same for every project.
bool IsFixedConstant(QStringView name) {
  return BuiltinNames().IsBuiltinConstant(name) ||
         (g_extensions != nullptr && g_extensions->IsConstant(name.toString()));
}

}  // namespace

void SetExtensionNames(const IExtensionNames* names) {
  g_extensions = names;
}

const IExtensionNames* ExtensionNames() {
  return g_extensions;
}

std::int32_t RFunctionId::Identifier() const {
  switch (kind) {
    case Kind::Script:
      return kScriptFunctionBase + index;
    case Kind::Extension:
      return kExtensionFunctionBase + index;
    case Kind::Builtin:
      break;
  }
  return index;
}

CProjectNames::CProjectNames(const model::CProject& project) : m_project(project) {}

void CProjectNames::Refresh() const {
  if (m_revision == model::NamesRevision()) {
    return;
  }
  m_scripts.clear();
  m_values.clear();
  m_userConstants.clear();
  m_held.clear();
  const model::CProject& project = m_project;
  // A view of a held copy: the copy shares the name's characters and keeps them, wherever the
  // vector moves it.
  const auto hold = [this](const QString& name) -> QStringView {
    return m_held.emplace_back(name);
  };
  const auto add = [this](QStringView name, EProjectName what) {
    if (!m_values.contains(name)) {
      m_values.insert(name, what);
    }
  };
  const auto addAll = [&](std::initializer_list<const model::CResourceList*> lists) {
    for (const model::CResourceList* list : lists) {
      for (int i = 0; i < list->Count(); ++i) {
        if (list->Exists(i)) {
          add(hold(list->NameOf(i)), EProjectName::Resource);
        }
      }
    }
  };
  addAll(
      {&project.objects, &project.rooms, &project.sprites, &project.sounds, &project.backgrounds});
  // Downwards, so the lowest index of a name is the one kept.
  for (int i = project.scripts.Count() - 1; i >= 0; --i) {
    if (project.scripts.Exists(i)) {
      const QStringView name = hold(project.scripts.NameOf(i));
      add(name, EProjectName::Script);
      m_scripts.insert(name, i);
    }
  }
  addAll({&project.paths, &project.fonts, &project.timelines});
  for (int i = 0; i < project.triggers.Count(); ++i) {
    if (const model::CTrigger* trigger = project.triggers.Get(i);
        trigger != nullptr && !trigger->i_constname.isEmpty()) {
      add(hold(trigger->i_constname), EProjectName::TriggerConstant);
    }
  }
  for (const model::CConstants::Constant& constant : project.constants.All()) {
    m_userConstants.insert(hold(constant.name));
  }
  m_revision = model::NamesRevision();
}

std::optional<RFunctionId> CProjectNames::FindFunction(QStringView name) const {
  if (const std::optional<std::int32_t> builtin = BuiltinNames().FindFunction(name)) {
    return RFunctionId{RFunctionId::Kind::Builtin, *builtin};
  }
  Refresh();
  if (const auto script = m_scripts.constFind(name); script != m_scripts.cend()) {
    return RFunctionId{RFunctionId::Kind::Script, *script};
  }
  if (g_extensions != nullptr) {
    if (const std::optional<std::int32_t> id = g_extensions->FindFunction(name.toString())) {
      return RFunctionId{RFunctionId::Kind::Extension, *id};
    }
  }
  return std::nullopt;
}

std::int32_t CProjectNames::FunctionArgCount(const RFunctionId& id) const {
  switch (id.kind) {
    case RFunctionId::Kind::Script:
      return kAnyArgumentCount;
    case RFunctionId::Kind::Extension:
      return g_extensions != nullptr ? g_extensions->FunctionArgCount(id.index) : kNoSuchFunction;
    case RFunctionId::Kind::Builtin:
      break;
  }
  return BuiltinNames().FunctionArgCount(id.index);
}

bool CProjectNames::IsFunctionName(QStringView name) const {
  return BuiltinNames().IsBuiltinFunction(name) ||
         (g_extensions != nullptr && g_extensions->FindFunction(name.toString()).has_value());
}

bool CProjectNames::IsConstantName(QStringView name) const {
  if (IsFixedConstant(name)) {
    return true;
  }
  Refresh();
  return m_userConstants.contains(name);
}

bool CProjectNames::IsValueName(QStringView name) const {
  if (IsFixedConstant(name)) {
    return true;
  }
  Refresh();
  return m_values.contains(name);
}

CProjectNames::EProjectName CProjectNames::ProjectName(QStringView name) const {
  Refresh();
  return m_values.value(name, EProjectName::None);
}

}  // namespace script
