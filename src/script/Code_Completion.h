#pragma once

#include "script/Editor_Lines.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace model {
class CProject;
}

namespace script {

class CEditorModel;

// The documented built-in names with the argument texts of the functions, read from "fnames"
// in the program's folder at start-up, each list sorted ignoring case.
struct RHelpNames {
  QStringList functions;
  // Parallel to `functions`: "(x,y,string)".
  QStringList functionArgs;
  QStringList variables;
  QStringList constants;
};

// The lines of an "fnames" file: trimmed; empty lines and those starting with "#" or "/"
// skipped; sorted ignoring case; then a line with "#" names a constant (before the "#"), else one
// with "*" a variable (before the "*"), else one with "(" a function, else the line a variable.
RHelpNames ParseHelpNames(const QString& text);
// Reads the file (nothing when it is missing) into the process-wide lists.
void LoadHelpNames(const QString& fileName);
const RHelpNames& HelpNames();
void SetHelpNames(RHelpNames names);

// A snippet of "snippets.txt": every line is one, "name:text" or, without ":", the line as both.
// In the text "#" is a line break and "|" marks where the cursor and the selection's end go.
struct RSnippet {
  QString name;
  QString text;
};
std::vector<RSnippet> ParseSnippets(const QString& text);
void LoadSnippets(const QString& fileName);
const std::vector<RSnippet>& Snippets();
void SetSnippets(std::vector<RSnippet> snippets);
bool HasSnippets();
// The caption of a snippet's menu item: "#" shown as a blank, cut to 40 characters and " ...",
// "&" doubled so it shows rather than marking a shortcut.
QString SnippetCaption(const RSnippet& snippet);

// A snippet's lines as inserted at column `indent`: every line after the first starts with
// `indent` blanks. The first "|" gives the cursor's place, a second the anchor's, each with the
// row (counted from the first line) where it stands; without a second marker the anchor is the
// cursor, and on one row it is never left of the cursor.
struct RExpandedSnippet {
  QStringList lines;
  int cursorCol = 0;
  int cursorRow = 0;
  int anchorCol = 0;
  int anchorRow = 0;
};
RExpandedSnippet ExpandSnippet(const QString& text, int indent);
// Inserts snippet `index` at the cursor as one undo step, the text between its markers selected.
void InsertSnippet(CEditorModel& editor, int index);

// The help line of a function: the documented function of that name as name + arguments, else
// the help of an extension function in use, else empty.
QString FunctionHelpLine(const QString& name);

// One entry of the completion list: the label of its kind, the colour class of the label, the
// text inserted, the arguments shown after it.
struct RHelp {
  QString kind;
  std::int32_t col = kNormalText;
  QString name;
  QString args;
};
// Every candidate that begins with `prefix` (exactly, case and all), group after group: the
// documented functions, extension functions, documented variables and constants, extension
// constants, the project's own constants, triggers, scripts and the resources kind by kind.
std::vector<RHelp> CompletionList(const QString& prefix, const model::CProject& project);

// Whether the completion list opens automatically (armed) and whether it was asked for with
// Ctrl+Space (forced); one pair for every editor of the process.
struct RCompletionFlags {
  bool armed = true;
  bool forced = false;
};
RCompletionFlags& CompletionFlags();

// What the list should do for the word at the editor's cursor: nothing when it is hidden, not
// forced and automatic completion is off; hidden with a selection or for a word of fewer than two
// characters or one whose first character is already coloured; else shown for the word.
struct RCompletionWord {
  enum class EAction { Nothing, Hide, Show } action = EAction::Nothing;
  QString word;
  int startCol = 0;
};
RCompletionWord CompletionWordAt(const CEditorModel& editor, bool listShown, bool forced);
// Puts `name` in place of the word at the cursor, as one undo step.
void ReplaceCompletion(CEditorModel& editor, const QString& name);

// The argument help of the status bar: the help line of the function whose call holds the
// cursor, split around the argument the cursor is in (`current`, shown in bold); or the whole
// help line of the function name under the cursor. All empty without help or when the
// preference is off.
struct RArgumentHelp {
  QString before;
  QString current;
  QString after;
};
RArgumentHelp ArgumentHelp(const CEditorModel& editor);

}  // namespace script
