#pragma once

#include "script/Info_Lines.h"

#include <QString>

namespace model {
class CProject;
}

namespace script {

class CProjectNames;

// "Checking All Scripts": the first error of every piece of code in the project, one line each,
// in this order: scripts, the actions of objects (event by event), room creation code, instance
// creation code, the actions of time lines, trigger conditions; "<No errors were found>" alone
// when there is none. Every line leads to the code it names, at its line. Not cut at
// kMaxInfoLines: the window cuts, the command line does not.
RInfoLines CheckAllScripts(const model::CProject& project, const CProjectNames& names);

// "Searching Scripts for": every occurrence of `text` (exact, case and all; occurrences do not
// overlap) in the same places, named as the check names them, without a message. Nothing for
// an empty text.
RInfoLines SearchScripts(const model::CProject& project, const QString& text);

}  // namespace script
