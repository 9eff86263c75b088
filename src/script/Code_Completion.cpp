/*
 * Keeps the built-in help names and the snippet list in process-wide statics, filled from files or
 * set directly and read by the completion and help functions. CompletionList gathers candidates
 * from those help names, the extension names and the project's resources. CompletionWordAt decides
 * whether the list shows, and ReplaceCompletion puts the chosen name in. InsertSnippet expands a
 * snippet into the editor's rows as one undo step. ArgumentHelp scans the editor's rows back from
 * the cursor to the enclosing call and relies on the colour class of each character to skip
 * strings and comments.
 */
#include "script/Code_Completion.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "script/Code_Colour.h"
#include "script/Editor_Model.h"
#include "script/Script_Names.h"

#include <QFile>

#include <algorithm>

namespace script {

namespace {

// A function-local static, built on first use; every load, set and read of the help names shares
// this one instance.
RHelpNames& HelpStore() {
  static RHelpNames names;
  return names;
}

// The same single shared instance, here for the snippets.
std::vector<RSnippet>& SnippetStore() {
  static std::vector<RSnippet> snippets;
  return snippets;
}

// The lines of a text file, without their breaks; none when it cannot be read.
QStringList FileLines(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  // Splits on "\n" only, so the "\r" of a CRLF break stays and is chopped below. Example:
  // "a\r\nb\r\n" becomes "a\r", "b\r", "", then "a", "b", "", and the empty last line is dropped.
  QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) {
      line.chop(1);
    }
  }
  // A final line break ends the last line rather than starting an empty one.
  if (!lines.isEmpty() && lines.back().isEmpty()) {
    lines.pop_back();
  }
  return lines;
}

// The sort is stable, so names equal when case is ignored keep their input order.
void SortIgnoringCase(QStringList& list) {
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
}

// Characters of these two colour classes; ArgumentHelp ignores any bracket, comma or semicolon
// that has one of them.
bool Skipped(std::int32_t kind) {
  return kind == kValueText || kind == kCommentText;
}

}  // namespace

RHelpNames ParseHelpNames(const QString& text) {
  QStringList lines;
  for (const QString& raw : text.split(u'\n')) {
    const QString line = raw.trimmed();
    // A line starting with "#" is dropped here, before the "#" test below, so "#" marks a constant
    // only after some text.
    if (!line.isEmpty() && !line.startsWith(u'#') && !line.startsWith(u'/')) {
      lines.push_back(line);
    }
  }
  // The whole lines are sorted before they are split, so each list comes out in that order and
  // functionArgs stays in step with functions.
  SortIgnoringCase(lines);
  RHelpNames names;
  for (const QString& line : lines) {
    // The tests run in this order, so "a*b#" is the constant "a*b", and "f(x)#" is a constant too.
    if (const qsizetype hash = line.indexOf(u'#'); hash >= 0) {
      names.constants.push_back(line.left(hash));
    } else if (const qsizetype star = line.indexOf(u'*'); star >= 0) {
      names.variables.push_back(line.left(star));
    } else if (const qsizetype open = line.indexOf(u'('); open >= 0) {
      names.functions.push_back(line.left(open));
      // Keeps the "(" and everything after it, so name + args gives back the original line, as
      // FunctionHelpLine needs.
      names.functionArgs.push_back(line.mid(open));
    } else {
      names.variables.push_back(line);
    }
  }
  return names;
}

void LoadHelpNames(const QString& fileName) {
  // An unreadable file gives empty text; its one empty line is skipped, so all four lists end up
  // empty.
  SetHelpNames(ParseHelpNames(FileLines(fileName).join(u'\n')));
}

const RHelpNames& HelpNames() {
  return HelpStore();
}

void SetHelpNames(RHelpNames names) {
  HelpStore() = std::move(names);
}

std::vector<RSnippet> ParseSnippets(const QString& text) {
  std::vector<RSnippet> snippets;
  // Without this check, splitting empty text would give one empty line and so one empty snippet.
  if (text.isEmpty()) {
    return snippets;
  }
  QStringList lines = text.split(u'\n');
  // A final line break ends the last snippet rather than adding an empty one.
  if (lines.back().isEmpty()) {
    lines.pop_back();
  }
  for (QString line : lines) {
    if (line.endsWith(u'\r')) {
      line.chop(1);
    }
    // Only the first ":" splits. Example: "if:if (|) {#}" gives the name "if" and the text "if (|)
    // {#}".
    const qsizetype colon = line.indexOf(u':');
    if (colon >= 0) {
      snippets.push_back({line.left(colon), line.mid(colon + 1)});
    } else {
      snippets.push_back({line, line});
    }
  }
  return snippets;
}

void LoadSnippets(const QString& fileName) {
  QFile file(fileName);
  // A file that cannot be opened clears the snippet list.
  SetSnippets(file.open(QIODevice::ReadOnly) ? ParseSnippets(QString::fromUtf8(file.readAll()))
                                             : std::vector<RSnippet>{});
}

const std::vector<RSnippet>& Snippets() {
  return SnippetStore();
}

void SetSnippets(std::vector<RSnippet> snippets) {
  SnippetStore() = std::move(snippets);
}

bool HasSnippets() {
  return !Snippets().empty();
}

QString SnippetCaption(const RSnippet& snippet) {
  constexpr qsizetype kLongest = 40;
  QString caption = snippet.name;
  // "#" is replaced before the cut and "&" is doubled after it, so the 40 counts shown characters.
  // Example: a 45-character name becomes 40 characters plus " ...".
  caption.replace(u'#', u' ');
  if (caption.size() > kLongest) {
    caption = caption.left(kLongest) + QStringLiteral(" ...");
  }
  caption.replace(QStringLiteral("&"), QStringLiteral("&&"));
  return caption;
}

RExpandedSnippet ExpandSnippet(const QString& text, int indent) {
  RExpandedSnippet expanded;
  QString line;
  int row = 0;
  int markers = 0;
  for (const QChar c : text) {
    if (c == u'#') {
      expanded.lines.push_back(line);
      // Each "#" closes the line and starts the next one with `indent` blanks; a negative indent
      // gives none.
      line = QString(std::max(indent, 0), u' ');
      ++row;
    } else if (c == u'|') {
      // The first marker is the cursor, a later one the anchor; each keeps its own row.
      if (markers == 0) {
        // The column lies within the expanded line; on row 0 InsertSnippet later adds the width of
        // the text before it. With more than two markers, each later one moves the anchor, so the
        // last one wins.
        expanded.cursorCol = static_cast<int>(line.size());
        expanded.cursorRow = row;
      } else {
        expanded.anchorCol = static_cast<int>(line.size());
        expanded.anchorRow = row;
      }
      ++markers;
    } else {
      line += c;
    }
  }
  expanded.lines.push_back(line);
  if (markers < 2 ||
      (expanded.anchorRow == expanded.cursorRow && expanded.anchorCol < expanded.cursorCol)) {
    if (markers < 2) {
      // With one marker the anchor falls on the cursor; with none, both stay at row 0, column 0.
      expanded.anchorRow = expanded.cursorRow;
    }
    expanded.anchorCol = expanded.cursorCol;
  }
  return expanded;
}

void InsertSnippet(CEditorModel& editor, int index) {
  if (index < 0 || index >= static_cast<int>(Snippets().size())) {
    return;
  }
  const bool selection = editor.HasSelection();
  const std::pair<int, int> start = std::min(std::pair{editor.CursorRow(), editor.CursorCol()},
                                             std::pair{editor.AnchorRow(), editor.AnchorCol()});
  // Without a selection the end is the start, so nothing is removed and the snippet is only
  // inserted.
  const std::pair<int, int> end = selection
                                      ? std::max(std::pair{editor.CursorRow(), editor.CursorCol()},
                                                 std::pair{editor.AnchorRow(), editor.AnchorCol()})
                                      : start;
  QString before = editor.GetLine(start.first).left(start.second);
  // Pads with blanks when the start lies past the line's end. Example: start column 6 on "abc"
  // gives "abc" plus three blanks.
  before += QString(std::max(start.second - static_cast<int>(before.size()), 0), u' ');
  const QString after = editor.GetLine(end.first).mid(end.second);
  RExpandedSnippet expanded =
      ExpandSnippet(Snippets()[static_cast<std::size_t>(index)].text, start.second);
  const int count = static_cast<int>(expanded.lines.size());
  // Recorded before ReplaceRows changes anything, with the rows replaced (start to end) and the
  // rows the snippet will fill.
  editor.SaveUndo(kUndoBlock, start.first, end.first, start.first, start.first + count - 1);
  // Only row 0 shares its line with `before`; later rows already carry their indent.
  if (expanded.cursorRow == 0) {
    expanded.cursorCol += static_cast<int>(before.size());
  }
  if (expanded.anchorRow == 0) {
    expanded.anchorCol += static_cast<int>(before.size());
  }
  expanded.lines.front().prepend(before);
  // The text after the selection's end continues the snippet's last line.
  expanded.lines.back().append(after);
  editor.ReplaceRows(start.first, end.first, expanded.lines);
  editor.SetCursorAndAnchor(start.first + expanded.cursorRow, expanded.cursorCol,
                            start.first + expanded.anchorRow, expanded.anchorCol);
  editor.ScrollToCursor();
}

QString FunctionHelpLine(const QString& name) {
  const RHelpNames& help = HelpNames();
  // An exact, case-sensitive search; functionArgs holds the argument text at the same index.
  const qsizetype at = help.functions.indexOf(name);
  if (at >= 0) {
    return name + help.functionArgs[at];
  }
  // ExtensionNames may return null, in which case only the documented functions count.
  if (const IExtensionNames* extensions = ExtensionNames()) {
    if (const std::optional<std::int32_t> id = extensions->FindFunction(name)) {
      return extensions->FunctionHelp(*id);
    }
  }
  return {};
}

std::vector<RHelp> CompletionList(const QString& prefix, const model::CProject& project) {
  std::vector<RHelp> list;
  const auto offer = [&](const QString& kind, std::int32_t col, const QString& name,
                         const QString& args) {
    // The test is case-sensitive; an empty prefix offers every candidate.
    if (name.startsWith(prefix)) {
      list.push_back({kind, col, name, args});
    }
  };
  const RHelpNames& help = HelpNames();
  for (qsizetype i = 0; i < help.functions.size(); ++i) {
    offer(QStringLiteral("function"), kFunctionText, help.functions[i], help.functionArgs[i]);
  }
  const IExtensionNames* extensions = ExtensionNames();
  if (extensions != nullptr) {
    QStringList lines = extensions->HelpLines();
    SortIgnoringCase(lines);
    for (const QString& line : lines) {
      // The whole help line is what the prefix is tested against.
      if (line.startsWith(prefix)) {
        const qsizetype open = line.indexOf(u'(');
        list.push_back({QStringLiteral("function (ext)"), kFunctionText,
                        open < 0 ? line : line.left(open), open < 0 ? QString() : line.mid(open)});
      }
    }
  }
  for (const QString& name : help.variables) {
    offer(QStringLiteral("variable"), kVariableText, name, {});
  }
  for (const QString& name : help.constants) {
    offer(QStringLiteral("constant"), kConstantText, name, {});
  }
  if (extensions != nullptr) {
    QStringList names = extensions->ConstantNames();
    SortIgnoringCase(names);
    for (const QString& name : names) {
      offer(QStringLiteral("constant (ext)"), kConstantText, name, {});
    }
  }
  for (const model::CConstants::Constant& constant : project.constants.All()) {
    offer(QStringLiteral("constant (own)"), kConstantText, constant.name, {});
  }
  // Code names a trigger by its constant, so only triggers that have one are offered.
  for (int i = 0; i < project.triggers.Count(); ++i) {
    const model::CTrigger* trigger = project.triggers.Get(i);
    if (trigger != nullptr && !trigger->i_constname.isEmpty()) {
      offer(QStringLiteral("trigger"), kConstantText, trigger->i_constname,
            QStringLiteral("(...)"));
    }
  }
  // The order of this table is the order of the resource groups in the list.
  const struct {
    const char* label;
    const model::CResourceList* list;
    const char* args;
  } kinds[] = {
      {"script", &project.scripts, "(...)"},
      {"sprite", &project.sprites, ""},
      {"background", &project.backgrounds, ""},
      {"sound", &project.sounds, ""},
      {"path", &project.paths, ""},
      {"font", &project.fonts, ""},
      {"object", &project.objects, ""},
      {"time line", &project.timelines, ""},
      {"room", &project.rooms, ""},
  };
  for (const auto& kind : kinds) {
    for (int i = 0; i < kind.list->Count(); ++i) {
      // Skips indices that hold no resource.
      if (kind.list->Exists(i)) {
        offer(QLatin1String(kind.label), kResourceText, kind.list->NameOf(i),
              QLatin1String(kind.args));
      }
    }
  }
  return list;
}

RCompletionFlags& CompletionFlags() {
  static RCompletionFlags flags;
  return flags;
}

RCompletionWord CompletionWordAt(const CEditorModel& editor, bool listShown, bool forced) {
  RCompletionWord result;
  // Returns Nothing when the list is hidden, not forced and automatic completion is off.
  if (!listShown && !forced && !editor.Prefs().AutoCompletion) {
    return result;
  }
  result.action = RCompletionWord::EAction::Hide;
  if (editor.HasSelection()) {
    return result;
  }
  const RLine& line = editor.Lines()[static_cast<std::size_t>(editor.CursorRow())];
  const int start = WordStart(line.theline, editor.CursorCol());
  const int end = WordEnd(line.theline, editor.CursorCol());
  // The length test comes first, so a word of length zero never indexes chars. A word whose first
  // character already has another colour, such as a keyword or a known function, gets no list.
  if (end - start < 2 || line.chars[static_cast<std::size_t>(start)].kind != kNormalText) {
    return result;
  }
  result.action = RCompletionWord::EAction::Show;
  result.word = line.theline.mid(start, end - start);
  result.startCol = start;
  return result;
}

void ReplaceCompletion(CEditorModel& editor, const QString& name) {
  const int row = editor.CursorRow();
  editor.SaveUndo(kUndoBlock, row, row, row, row);
  QString line = editor.GetLine(row);
  const int start = WordStart(line, editor.CursorCol());
  // When the cursor lies past the text, WordEnd is shorter than WordStart. Example: on "ab" at
  // column 5, start and end are both 5, so the line becomes "ab", three blanks and the name.
  const int end = std::max(WordEnd(line, editor.CursorCol()), start);
  line = line.left(start) + QString(std::max(start - static_cast<int>(line.size()), 0), u' ') +
         name + line.mid(end);
  editor.ReplaceRows(row, row, {line});
  // The cursor goes just after the inserted name, with no selection.
  const int col = start + static_cast<int>(name.size());
  editor.SetCursorAndAnchor(row, col, row, col);
  editor.ScrollToCursor();
}

RArgumentHelp ArgumentHelp(const CEditorModel& editor) {
  RArgumentHelp help;
  if (!editor.Prefs().ArgumentHelp) {
    return help;
  }
  const RLines& lines = editor.Lines();
  const int cursorRow = editor.CursorRow();
  const RLine& here = lines[static_cast<std::size_t>(cursorRow)];
  // The column is clamped to the line, so the backward scan below starts inside the text.
  const int c = std::min(editor.CursorCol(), static_cast<int>(here.theline.size()));
  // On a function's name: its whole help line.
  if (!here.theline.isEmpty()) {
    const int start = WordStart(here.theline, c);
    const QString word = here.theline.mid(start, WordEnd(here.theline, c) - start);
    if (!word.isEmpty()) {
      const QString line = FunctionHelpLine(word);
      // A known name inside a string or comment gives no help; the call search below then runs.
      if (!line.isEmpty() && !Skipped(here.chars[static_cast<std::size_t>(start)].kind)) {
        help.before = line;
        return help;
      }
    }
  }
  // Back to the "(" of the call that holds the cursor.
  QString helpLine;
  int row = cursorRow;
  int col = c - 1;
  int depth = 0;
  // Scans left; depth counts the ")" met. A "(" that drives depth below zero opens the call that
  // holds the cursor. Example: in "f(a, g(b), |" the ")" and the "(" of g balance, and the "(" of
  // f gives "f". A ";" ends the search with no help.
  while (helpLine.isEmpty()) {
    // Steps back to earlier rows; an empty row gives -1 again and is passed over.
    while (col < 0) {
      if (--row < 0) {
        return help;
      }
      col = static_cast<int>(lines[static_cast<std::size_t>(row)].theline.size()) - 1;
    }
    const RLine& line = lines[static_cast<std::size_t>(row)];
    const RChar& ch = line.chars[static_cast<std::size_t>(col)];
    if (!Skipped(ch.kind)) {
      if (ch.ch == u';') {
        return help;
      }
      if (ch.ch == u')') {
        ++depth;
      } else if (ch.ch == u'(' && --depth < 0) {
        const int nameStart = CallNameStart(line.theline, col);
        const QString name = line.theline.mid(nameStart, col - nameStart);
        // Blanks between a name and its "(" make no call.
        if (!name.isEmpty() && IsWordChar(name.back())) {
          helpLine = FunctionHelpLine(name);
          // An unknown function ends the search rather than looking for an outer call.
          if (helpLine.isEmpty()) {
            return help;
          }
          break;
        }
      }
    }
    --col;
  }
  // Which argument: the commas met outside nested brackets between the "(" and the cursor.
  int argument = 0;
  int nesting = 0;
  // Walks forward from just after the "(" to the cursor. Setting k to -1 makes ++k start the next
  // row at 0. Inside any nested bracket pair nesting is negative, so only the top-level commas
  // count. Example: "f(a, g(b, c), |" counts two commas, which gives argument 2.
  for (int r = row, k = col + 1; r < cursorRow || (r == cursorRow && k < c); ++k) {
    const RLine& line = lines[static_cast<std::size_t>(r)];
    if (k >= static_cast<int>(line.chars.size())) {
      ++r;
      k = -1;
      continue;
    }
    const RChar& ch = line.chars[static_cast<std::size_t>(k)];
    if (Skipped(ch.kind)) {
      continue;
    }
    if (ch.ch == u')' || ch.ch == u']') {
      ++nesting;
    } else if (ch.ch == u'(' || ch.ch == u'[') {
      --nesting;
    } else if (ch.ch == u',' && nesting == 0) {
      ++argument;
    }
  }
  // The help line around the argument: up to its "(" or ",", the argument, the rest.
  int seen = 0;
  // Argument n follows the n-th "(" or "," of the help line, counting from zero. Example: argument
  // 1 of "draw_text(x,y,string)" gives "draw_text(x,", then "y" in bold, then ",string)".
  for (qsizetype i = 0; i < helpLine.size(); ++i) {
    if (helpLine[i] != u'(' && helpLine[i] != u',') {
      continue;
    }
    if (seen++ == argument) {
      qsizetype end = i + 1;
      while (end < helpLine.size() && helpLine[end] != u',' && helpLine[end] != u')') {
        ++end;
      }
      help.before = helpLine.left(i + 1);
      help.current = helpLine.mid(i + 1, end - i - 1);
      help.after = helpLine.mid(end);
      return help;
    }
  }
  // When the cursor is past the last argument the help line has, the whole line is shown with
  // nothing bold.
  help.before = helpLine;
  return help;
}

}  // namespace script
