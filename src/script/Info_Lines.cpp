/*
 * Builds the line lists of the information windows from the project, the built-in tables and the
 * installed extension names. Each listing gathers its lines and hands them to SortInfoLines, which
 * orders them by character codes and cuts them at kMaxInfoLines. ResourceNameReport works
 * differently: it first indexes the lowest index of each name per resource kind and for triggers.
 * It then checks every existing resource and every named trigger against its own kind, the other
 * kinds, the built-in variables, the project's function and constant names and the keywords. Each
 * finding becomes one line that carries the kind and index a click opens.
 */
#include "script/Info_Lines.h"

#include "model/Project.h"
#include "script/Builtin_Names.h"
#include "script/Script_Names.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace script {

namespace {

// One resource kind as the listing and the report spell it; the texts are joined around the name,
// so a sprite "a" that is also a sound's name gives the line: Sprite name "a" is equal to a sound
// name.
struct RKindNames {
  int kind;
  const char* word;     // in "name: word"
  const char* prefix;   // opens a report line
  const char* equalTo;  // the finding when another kind has the name
};

// In the order the report walks them and names its findings.
constexpr std::array<RKindNames, 9> kKinds{{
    {model::kKindSprites, "sprite", "Sprite name \"", "equal to a sprite name."},
    {model::kKindSounds, "sound", "Sound name \"", "equal to a sound name."},
    {model::kKindBackgrounds, "background", "Background name \"", "equal to a background name."},
    {model::kKindPaths, "path", "Path name \"", "equal to a path name."},
    {model::kKindScripts, "script", "Script name \"", "equal to a script name."},
    {model::kKindFonts, "font", "Font name \"", "equal to a font name."},
    {model::kKindTimeLines, "time line", "Time line name \"", "equal to a time line name."},
    {model::kKindObjects, "object", "Object name \"", "equal to an object name."},
    {model::kKindRooms, "room", "Room name \"", "equal to a room name."},
}};

// Dereferences the project's list unchecked, so the kind must be one the project keeps a list for;
// every caller here passes a kind taken from kKinds.
const model::CResourceList& ListOf(const model::CProject& project, int kind) {
  return *project.List(kind);
}

// The lowest index of each name among the existing entries.
using FirstIndex = QHash<QString, int>;

// Walks from the highest index down so that each insert overwrites a later entry of the same name:
// for "a" at 5 and 2, index 5 goes in first and 2 replaces it. Slots that no longer exist are
// skipped.
FirstIndex IndexOf(const model::CResourceList& list) {
  FirstIndex first;
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.Exists(i)) {
      first.insert(list.NameOf(i), i);
    }
  }
  return first;
}

// The same for trigger constant names; null triggers and empty names are skipped, since a trigger
// without a constant name has nothing to conflict with.
FirstIndex TriggerIndex(const model::CProject& project) {
  FirstIndex first;
  for (int i = project.triggers.Count() - 1; i >= 0; --i) {
    const model::CTrigger* trigger = project.triggers.Get(i);
    if (trigger != nullptr && !trigger->i_constname.isEmpty()) {
      first.insert(trigger->i_constname, i);
    }
  }
  return first;
}

}  // namespace

// Stable, so equal texts keep the order they were gathered in; the cut comes after sorting, so the
// lines kept are the first in sorted order, not the first gathered.
void SortInfoLines(RInfoLines& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const RInfoLine& a, const RInfoLine& b) {
    return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
  });
  if (lines.size() > kMaxInfoLines) {
    lines.resize(kMaxInfoLines);
  }
}

RInfoLines AllResourceNames(const model::CProject& project) {
  RInfoLines lines;
  for (const RKindNames& kind : kKinds) {
    const model::CResourceList& list = ListOf(project, kind.kind);
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Exists(i)) {
        // The kind and index travel with the text so that a click opens this resource without
        // parsing the line.
        lines.push_back(
            {list.NameOf(i) + QStringLiteral(": ") + QLatin1String(kind.word), kind.kind, i});
      }
    }
  }
  SortInfoLines(lines);
  return lines;
}

RInfoLines AllBuiltinVariables() {
  const CBuiltinNames& names = BuiltinNames();
  RInfoLines lines;
  // Both prefixes are nine characters wide, so the names line up in one column; after sorting,
  // every global line comes before every local one.
  for (std::int32_t i = 0; i < names.LocalVariableCount(); ++i) {
    lines.push_back({QStringLiteral("local:   ") + names.LocalVariableName(i)});
  }
  for (std::int32_t i = 0; i < names.GlobalVariableCount(); ++i) {
    lines.push_back({QStringLiteral("global:  ") + names.GlobalVariableName(i)});
  }
  SortInfoLines(lines);
  return lines;
}

RInfoLines AllBuiltinFunctions() {
  const CBuiltinNames& names = BuiltinNames();
  RInfoLines lines;
  for (std::int32_t i = 0; i < names.FunctionCount(); ++i) {
    lines.push_back({names.FunctionName(i)});
  }
  SortInfoLines(lines);
  return lines;
}

RInfoLines AllConstants(const model::CProject& project) {
  const CBuiltinNames& names = BuiltinNames();
  RInfoLines lines;
  for (std::int32_t i = 0; i < names.ConstantCount(); ++i) {
    lines.push_back({names.ConstantName(i)});
  }
  // User constants are appended after the built-ins, so a name present in both lists appears
  // twice.
  for (const model::CConstants::Constant& constant : project.constants.All()) {
    lines.push_back({constant.name});
  }
  SortInfoLines(lines);
  return lines;
}

RInfoLines ExtensionHelpLines() {
  RInfoLines lines;
  // With no extension names installed the list stays empty.
  if (const IExtensionNames* extensions = ExtensionNames()) {
    for (const QString& line : extensions->HelpLines()) {
      lines.push_back({line});
    }
  }
  SortInfoLines(lines);
  return lines;
}

RInfoLines ResourceNameReport(const model::CProject& project, const CProjectNames& names) {
  // One name index per kind in kKinds order, plus one extra slot for the triggers.
  std::array<FirstIndex, kKinds.size() + 1> firsts;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    firsts[k] = IndexOf(ListOf(project, kKinds[k].kind));
  }
  // The triggers come last, as in the order of the findings.
  const std::size_t triggers = kKinds.size();
  firsts[triggers] = TriggerIndex(project);
  const CBuiltinNames& builtin = BuiltinNames();

  RInfoLines lines;
  const auto check = [&](std::size_t own, const QString& name, const QString& prefix, int kind,
                         int index) {
    const auto add = [&](const QString& finding) {
      lines.push_back({prefix + name + QStringLiteral("\" is ") + finding, kind, index});
    };
    if (!IsValidName(name)) {
      add(QStringLiteral("invalid."));
    }
    // Only a name whose lowest index is not this one is reported as doubled: for two sprites "a"
    // at 0 and 3, index 3 alone gets "used twice.". The default of value never differs, since
    // every checked name was indexed.
    if (firsts[own].value(name, index) != index) {
      add(QStringLiteral("used twice."));
    }
    // Adds one finding per other kind that holds the name, in kKinds order with triggers last.
    for (std::size_t other = 0; other < firsts.size(); ++other) {
      if (other != own && firsts[other].contains(name)) {
        add(other == triggers ? QStringLiteral("equal to a trigger name.")
                              : QLatin1String(kKinds[other].equalTo));
      }
    }
    if (builtin.IsLocalVariable(name)) {
      add(QStringLiteral("equal to a local variable name."));
    }
    if (builtin.IsGlobalVariable(name)) {
      add(QStringLiteral("equal to a global variable name."));
    }
    // Scripts are not function names to IsFunctionName, so a script name alone raises no finding
    // here, while user constants do count as constant names below.
    if (names.IsFunctionName(name)) {
      add(QStringLiteral("equal to a function name."));
    }
    if (names.IsConstantName(name)) {
      add(QStringLiteral("equal to a constant name."));
    }
    if (builtin.IsKeyword(name)) {
      add(QStringLiteral("equal to a keyword."));
    }
  };
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const model::CResourceList& list = ListOf(project, kKinds[k].kind);
    for (int i = 0; i < list.Count(); ++i) {
      if (list.Exists(i)) {
        check(k, list.NameOf(i), QLatin1String(kKinds[k].prefix), kKinds[k].kind, i);
      }
    }
  }
  // Triggers are checked after every resource, so their findings come last; they carry
  // kTriggerTarget and the trigger's index.
  for (int i = 0; i < project.triggers.Count(); ++i) {
    const model::CTrigger* trigger = project.triggers.Get(i);
    if (trigger != nullptr && !trigger->i_constname.isEmpty()) {
      check(triggers, trigger->i_constname, QStringLiteral("Trigger name \""), kTriggerTarget, i);
    }
  }
  // The placeholder line has no target (kind -1), so clicking it opens nothing.
  if (lines.empty()) {
    lines.push_back({QStringLiteral("<No name conflicts were found>")});
  }
  // The cut happens without sorting, so the first findings in walk order are the ones kept.
  if (lines.size() > kMaxInfoLines) {
    lines.resize(kMaxInfoLines);
  }
  return lines;
}

}  // namespace script
