#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace model {
class CProject;
}

namespace script {

class CProjectNames;

// The target of a line of an information window that a click opens: a resource of a kind
// (model::kKind...), or a trigger (kTriggerTarget). The line carries it, so a click never reads
// the text back; a target that has vanished since does nothing.
inline constexpr int kTriggerTarget = 100;
struct RInfoLine {
  QString text;
  int kind = -1;
  int index = -1;
  // The line within a script or code, where the line names one; -1 otherwise.
  int line = -1;
  friend bool operator==(const RInfoLine&, const RInfoLine&) = default;
};
using RInfoLines = std::vector<RInfoLine>;

// The lists of the information windows hold at most this many lines; further lines are dropped.
inline constexpr std::size_t kMaxInfoLines = 16000;

// "All Resource Names": every existing resource as "name: kind", sorted.
RInfoLines AllResourceNames(const model::CProject& project);
// "All Built-In Variables": "local:   name" and "global:  name", sorted.
RInfoLines AllBuiltinVariables();
// "All Built-In Functions": every entry of the function table, sorted.
RInfoLines AllBuiltinFunctions();
// "All Constants": the built-in constants, then the user constants, sorted together.
RInfoLines AllConstants(const model::CProject& project);

// "Functions and Constants from Extension Packages": the help lines of the packages in use,
// sorted; none while no package supplies names.
RInfoLines ExtensionHelpLines();

// "Checking Resource Names": per existing resource (sprites, sounds, backgrounds, paths,
// scripts, fonts, time lines, objects, rooms, each in index order) and per trigger with a
// constant name, a line for each conflict of its name; "<No name conflicts were found>" alone
// when there is none. Not sorted.
RInfoLines ResourceNameReport(const model::CProject& project, const CProjectNames& names);

// Sorts by the texts' character codes, keeping the order of equal texts, and drops the lines
// past kMaxInfoLines.
void SortInfoLines(RInfoLines& lines);

}  // namespace script
