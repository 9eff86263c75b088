#pragma once

#include <QString>
#include <QStringList>

namespace model {
class CProject;
class CTreeNode;
}  // namespace model

namespace model {

// Script text files (".vzl"): each script a line "#define " + its name, then its text, every
// line ending in CR LF.

// The lines of the scripts below `node` (a script, a group or the Scripts entry), depth first.
QStringList ScriptFileLines(const model::CProject& project, const model::CTreeNode* node);
// Writes them to `fileName` (replaced whole, or left as it was on failure). False, after telling
// the user, when it cannot be written.
bool ExportScripts(const model::CProject& project, const model::CTreeNode* node,
                   const QString& fileName);

// Makes the scripts of the lines: under the Scripts entry for one, in a new group named
// `groupName` (the last child of the entry) for several. A name empty after trimming blanks and
// control characters keeps the new script's own name. The number made; none after "File contains
// no scripts.".
int ImportScriptLines(model::CProject& project, const QStringList& lines, const QString& groupName);
// The file read by the program's text rule, the group named after the file. -1 when it cannot be
// read (the user was told).
int ImportScripts(model::CProject& project, const QString& fileName);

}  // namespace model
