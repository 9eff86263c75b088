/*
 * Resolves what a name means to a project's code by merging the built-in tables, the project's own
 * names and the installed extension names. Refresh rebuilds a single hash table keyed by name
 * views whenever model::NamesRevision differs from the revision last indexed. Every query reaches
 * the table through Find, which calls Refresh first. Extension names are never put in the table;
 * they are asked of the globally installed IExtensionNames at each lookup, so installing or
 * removing them takes effect without a rebuild.
 */
#include "script/Script_Names.h"

#include "model/Project.h"
#include "model/Support_Section.h"
#include "script/Builtin_Names.h"

#include <functional>

namespace script {

namespace {

// Shared by every CProjectNames and not owned, so whoever installs it must keep it alive while it
// is set.
const IExtensionNames* g_extensions = nullptr;

// The view is copied into a QString because the interface takes one.
bool IsExtensionConstant(QStringView name) {
  return g_extensions != nullptr && g_extensions->IsConstant(name.toString());
}

}  // namespace

void SetExtensionNames(const IExtensionNames* names) {
  g_extensions = names;
}

const IExtensionNames* ExtensionNames() {
  return g_extensions;
}

// For example, script 7 gives 100007 and extension id 3 gives 500003, while a built-in keeps its
// plain table index.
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

// m_revision starts empty, so the first call always builds the table; later calls do nothing while
// the revision is unchanged.
void CProjectNames::Refresh() const {
  if (m_revision == model::NamesRevision()) {
    return;
  }
  // The table's keys view the held strings, so both are cleared together and no key outlives its
  // characters.
  m_table.clear();
  m_held.clear();
  const CBuiltinNames& builtin = BuiltinNames();
  // Downwards, so the first entry of a name is the one kept.
  for (std::int32_t i = builtin.FunctionCount() - 1; i >= 0; --i) {
    // Lower indices are written last, so for a function name at 4 and 9 the entry ends at 4.
    m_table[{builtin.FunctionNameView(i)}].builtinFunction = i;
  }
  for (std::int32_t i = 0; i < builtin.ConstantCount(); ++i) {
    m_table[{builtin.ConstantNameView(i)}].builtinConstant = true;
  }
  const model::CProject& project = m_project;
  // A view of a held copy: the copy shares the name's characters and keeps them, wherever the
  // vector moves it.
  const auto hold = [this](const QString& name) -> REntry& {
    // Every call holds a new copy, even for a name already present; when the key exists, the table
    // keeps its earlier key.
    return m_table[{m_held.emplace_back(name)}];
  };
  // The first kind of the colouring order that has the name is what it names.
  const auto add = [&](const QString& name, EProjectName what) {
    REntry& entry = hold(name);
    // Only the first kind added claims the name; the additions below run objects, rooms, sprites,
    // sounds and backgrounds, then scripts, then paths, fonts and time lines, then triggers.
    if (entry.project == EProjectName::None) {
      entry.project = what;
    }
    return std::ref(entry);
  };
  const auto addAll = [&](std::initializer_list<const model::CResourceList*> lists) {
    for (const model::CResourceList* list : lists) {
      for (int i = 0; i < list->Count(); ++i) {
        if (list->Exists(i)) {
          add(list->NameOf(i), EProjectName::Resource);
        }
      }
    }
  };
  addAll(
      {&project.objects, &project.rooms, &project.sprites, &project.sounds, &project.backgrounds});
  // Downwards, so the lowest index of a name is the one kept.
  for (int i = project.scripts.Count() - 1; i >= 0; --i) {
    if (project.scripts.Exists(i)) {
      // The script index is set even when an earlier kind already claimed the name, and the
      // downward walk leaves the lowest index.
      add(project.scripts.NameOf(i), EProjectName::Script).get().script = i;
    }
  }
  addAll({&project.paths, &project.fonts, &project.timelines});
  for (int i = 0; i < project.triggers.Count(); ++i) {
    if (const model::CTrigger* trigger = project.triggers.Get(i);
        trigger != nullptr && !trigger->i_constname.isEmpty()) {
      add(trigger->i_constname, EProjectName::TriggerConstant);
    }
  }
  for (const model::CConstants::Constant& constant : project.constants.All()) {
    // User constants only set their own flag and leave project as it is, so IsValueName does not
    // count them.
    hold(constant.name).userConstant = true;
  }
  // Recorded only after a complete pass, so the next lookup skips the rebuild.
  m_revision = model::NamesRevision();
}

// The pointer goes into m_table and is good only until the next Refresh rebuilds it.
const CProjectNames::REntry* CProjectNames::Find(QStringView name) const {
  Refresh();
  const auto found = m_table.constFind({name});
  return found == m_table.cend() ? nullptr : &*found;
}

// A built-in shadows a script of the same name, and both shadow an extension function.
std::optional<RFunctionId> CProjectNames::FindFunction(QStringView name) const {
  if (const REntry* entry = Find(name)) {
    if (entry->builtinFunction >= 0) {
      return RFunctionId{RFunctionId::Kind::Builtin, entry->builtinFunction};
    }
    if (entry->script >= 0) {
      return RFunctionId{RFunctionId::Kind::Script, entry->script};
    }
  }
  if (g_extensions != nullptr) {
    if (const std::optional<std::int32_t> id = g_extensions->FindFunction(name.toString())) {
      return RFunctionId{RFunctionId::Kind::Extension, *id};
    }
  }
  return std::nullopt;
}

// Scripts take any number of arguments; an extension id with no extension names installed counts
// as no such function.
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

// Scripts are ignored here, even though FindFunction finds them.
bool CProjectNames::IsFunctionName(QStringView name) const {
  const REntry* entry = Find(name);
  return (entry != nullptr && entry->builtinFunction >= 0) ||
         (g_extensions != nullptr && g_extensions->FindFunction(name.toString()).has_value());
}

bool CProjectNames::IsConstantName(QStringView name) const {
  const REntry* entry = Find(name);
  return (entry != nullptr && (entry->builtinConstant || entry->userConstant)) ||
         IsExtensionConstant(name);
}

bool CProjectNames::IsValueName(QStringView name) const {
  const REntry* entry = Find(name);
  return (entry != nullptr && (entry->builtinConstant || entry->project != EProjectName::None)) ||
         IsExtensionConstant(name);
}

CProjectNames::EProjectName CProjectNames::ProjectName(QStringView name) const {
  const REntry* entry = Find(name);
  return entry != nullptr ? entry->project : EProjectName::None;
}

}  // namespace script
