/*
 * Keeps the text of a code editor as a vector of lines, each holding a colour class and a find
 * mark per character, together with a cursor, a selection anchor, a scroll origin and an undo
 * list. Commands snapshot the rows they will change with SaveUndo and then edit through
 * ReplaceRows. ReplaceRows recolours when project names are set, refreshes the find marks, sets
 * the modified flag and tells the host. Undo and Redo swap a record with a snapshot of what it
 * replaces, so one list serves both directions. The line vector is never empty.
 */
#include "script/Editor_Model.h"

#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/Support_TextFile.h"
#include "script/Code_Check.h"
#include "script/Code_Colour.h"

#include <algorithm>

namespace script {

namespace {

// The file dialog filter shared by Load and Save.
const QString kTextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");

// An empty line counts as blank, because all_of over no characters is true.
bool IsBlank(const QString& line) {
  return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c == u' '; });
}

// The number of leading blanks (the whole length for a line of blanks).
int Indentation(const QString& line) {
  int n = 0;
  while (n < line.size() && line[n] == u' ') {
    ++n;
  }
  return n;
}

// A negative count gives an empty string, so callers may pass a difference without checking it.
QString Blanks(int n) {
  return QString(std::max(n, 0), u' ');
}

// `line` made at least `col` long with blanks.
QString Padded(const QString& line, int col) {
  return line.size() >= col ? line : line + Blanks(col - static_cast<int>(line.size()));
}

// Splits at CR, LF and CR LF; a final break makes no extra line, but an empty text is one line.
QStringList SplitLines(const QString& text) {
  // Example: "a\r\n\nb\n" gives "a", "" and "b"; "\n" alone gives one empty line.
  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(current);
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        ++i;
      }
    } else {
      current += c;
    }
  }
  if (!current.isEmpty() || lines.isEmpty()) {
    lines.push_back(current);
  }
  return lines;
}

// A tab becomes blanks up to the next indent stop, any other control character a blank, so
// that "var\tx" stays two words.
QString Cleaned(const QString& line, int indent) {
  // The tab stop is measured on the output, so earlier tabs count expanded. With indent 4, "ab\tc"
  // becomes "ab  c", and a tab at column 4 adds a full 4 blanks.
  QString out;
  out.reserve(line.size());
  for (const QChar c : line) {
    if (c == u'\t') {
      out += Blanks(indent - static_cast<int>(out.size()) % indent);
    } else if (c.unicode() < 32 || c.unicode() == 127) {
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

QChar Upper(QChar c) {
  // Per UTF-16 unit, so that a match keeps its length ("ß" does not become "SS").
  return c.toUpper();
}

}  // namespace

// Starts with one empty line, which keeps the rule that there is always a row for the cursor.
CEditorModel::CEditorModel(platform::Preferences& prefs) : m_prefs(prefs) {
  m_lines.emplace_back();
  m_findcase = prefs.FindCase;
  m_findwhole = prefs.FindWhole;
}

// Without names, SetText returns every character to class 0 and each line's state to normal, so
// stale colours are dropped.
void CEditorModel::SetNames(const CProjectNames* names) {
  m_names = names;
  if (m_names != nullptr) {
    RecolorAll(m_lines, LineCount() - 1, *m_names);
  } else {
    for (RLine& line : m_lines) {
      line.SetText(line.theline);
      line.endcolor = kStateNormal;
    }
  }
  MarkFound(0, LineCount() - 1);
}

// Loads text directly rather than through ReplaceRows. The undo history, error mark, cursor,
// scroll and modified flag are all reset, and the host is not told of a change.
void CEditorModel::SetTheText(const QString& text) {
  m_lines.clear();
  const int indent = std::max(m_prefs.IndentValue, 1);
  for (const QString& line : SplitLines(text)) {
    m_lines.emplace_back(Cleaned(line, indent));
  }
  if (m_names != nullptr) {
    RecolorAll(m_lines, LineCount() - 1, *m_names);
  }
  MarkFound(0, LineCount() - 1);
  m_undo.clear();
  m_curundo = 0;
  m_errorrow.reset();
  m_errortext.clear();
  m_cursrow = m_curscol = m_selrow = m_selcol = m_firstrow = m_firstcol = 0;
  m_changed = false;
}

// Every line, including the last, is followed by CR LF. SplitLines makes no extra line for a final
// break, so the text read back gives the same rows.
QString CEditorModel::GetTheText() const {
  QString text;
  for (const RLine& line : m_lines) {
    text += line.theline;
    text += QStringLiteral("\r\n");
  }
  return text;
}

// Rows out of range read as empty, so callers can ask about positions past the end.
QString CEditorModel::GetLine(int row) const {
  return row >= 0 && row < LineCount() ? m_lines[static_cast<std::size_t>(row)].theline : QString();
}

// Cursor and anchor compared as positions; whichever comes first is the start, whichever way the
// selection was made.
CEditorModel::RPos CEditorModel::SelStart() const {
  return std::min(RPos{m_cursrow, m_curscol}, RPos{m_selrow, m_selcol});
}

CEditorModel::RPos CEditorModel::SelEnd() const {
  return std::max(RPos{m_cursrow, m_curscol}, RPos{m_selrow, m_selcol});
}

// Middle rows are taken whole and joined by CR LF. Example: over "abcd" and "efgh", the selection
// from (0,2) to (1,3) gives "cd\r\nefg".
QString CEditorModel::SelectedText() const {
  if (!HasSelection()) {
    return {};
  }
  const RPos start = SelStart();
  const RPos end = SelEnd();
  QString text;
  for (int row = start.row; row <= end.row; ++row) {
    const QString line = GetLine(row);
    const int from = row == start.row ? start.col : 0;
    if (row < end.row) {
      text += line.mid(from) + QStringLiteral("\r\n");
    } else {
      text += line.mid(from, end.col - from);
      // A selection reaching past the end of its last line takes the line break too.
      if (end.col > line.size()) {
        text += QStringLiteral("\r\n");
      }
    }
  }
  return text;
}

// At least one row and column, so the scrolling arithmetic always has a visible cell.
void CEditorModel::SetViewSize(int rows, int cols) {
  m_rows = std::max(rows, 1);
  m_cols = std::max(cols, 1);
}

void CEditorModel::ScrollTo(int firstRow, int firstCol) {
  m_firstrow = std::clamp(firstRow, 0, LineCount() - 1);
  m_firstcol = std::max(firstCol, 0);
}

// Scrolls just enough to show the cursor. With 20 rows shown from row 0, a cursor on row 25 sets
// the first row to 6, putting the cursor on the last visible row.
void CEditorModel::ScrollToCursor() {
  if (m_cursrow < m_firstrow) {
    m_firstrow = m_cursrow;
  } else if (m_cursrow >= m_firstrow + m_rows) {
    m_firstrow = m_cursrow - m_rows + 1;
  }
  if (m_curscol < m_firstcol) {
    m_firstcol = m_curscol;
  } else if (m_curscol >= m_firstcol + m_cols) {
    m_firstcol = m_curscol - m_cols + 1;
  }
}

// With the CursorLine preference the cursor may stand past the end of its line, and typing there
// pads the line with blanks. Without it, both ends of the selection stay within their lines.
void CEditorModel::Clamp() {
  m_cursrow = std::clamp(m_cursrow, 0, LineCount() - 1);
  m_selrow = std::clamp(m_selrow, 0, LineCount() - 1);
  m_curscol = std::max(m_curscol, 0);
  m_selcol = std::max(m_selcol, 0);
  if (!m_prefs.CursorLine) {
    m_curscol = std::min(m_curscol, static_cast<int>(GetLine(m_cursrow).size()));
    m_selcol = std::min(m_selcol, static_cast<int>(GetLine(m_selrow).size()));
  }
}

void CEditorModel::SetCursorAndAnchor(int row, int col, int anchorRow, int anchorCol) {
  m_cursrow = row;
  m_curscol = col;
  m_selrow = anchorRow;
  m_selcol = anchorCol;
  Clamp();
}

void CEditorModel::CollapseSelection() {
  m_selrow = m_cursrow;
  m_selcol = m_curscol;
}

// The column is held to the line's length even with CursorLine. The selection collapses, so
// nothing is selected after the jump.
void CEditorModel::ShowPosition(int row, int col) {
  m_cursrow = std::clamp(row, 0, LineCount() - 1);
  m_curscol = std::clamp(col, 0, static_cast<int>(GetLine(m_cursrow).size()));
  Clamp();
  CollapseSelection();
  ScrollToCursor();
}

// Moves and selections are recorded as their own undo kinds. With grouping on, a run of them makes
// one step.
void CEditorModel::PlaceCursor(int row, int col, bool extend) {
  SaveUndo(extend ? kUndoSelect : kUndoMove, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  m_cursrow = row;
  m_curscol = col;
  Clamp();
  if (!extend) {
    CollapseSelection();
  }
  ScrollToCursor();
}

// The anchor goes to WordStart's column and the cursor to WordEnd's, so the cursor ends on the
// right of the word.
void CEditorModel::SelectWordAt(int row, int col) {
  row = std::clamp(row, 0, LineCount() - 1);
  const QString line = GetLine(row);
  col = std::clamp(col, 0, static_cast<int>(line.size()));
  SaveUndo(kUndoSelect, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  m_selrow = m_cursrow = row;
  m_selcol = WordStart(line, col);
  m_curscol = WordEnd(line, col);
  ScrollToCursor();
}

// Ends at the row's last character, so the line break is not in the selection.
void CEditorModel::SelectRow(int row) {
  row = std::clamp(row, 0, LineCount() - 1);
  SaveUndo(kUndoSelect, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  m_selrow = m_cursrow = row;
  m_selcol = 0;
  m_curscol = static_cast<int>(GetLine(row).size());
  ScrollToCursor();
}

void CEditorModel::SelectAll() {
  SaveUndo(kUndoSelect, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  m_selrow = 0;
  m_selcol = 0;
  m_cursrow = LineCount() - 1;
  m_curscol = static_cast<int>(GetLine(m_cursrow).size());
  ScrollToCursor();
}

// Half-open: the end position itself is outside the selection.
bool CEditorModel::InSelection(int row, int col) const {
  const RPos at{row, col};
  return HasSelection() && SelStart() <= at && at < SelEnd();
}

// Saves the rows old1..old2 that exist, together with the view and selection. If old1 is greater
// than old2, no rows are saved, which marks a pure insertion.
TUndo CEditorModel::Record(std::int32_t kind, int old1, int old2, int new1, int new2) const {
  TUndo record;
  record.kind = kind;
  const int last = std::min(old2, LineCount() - 1);
  for (int row = std::max(old1, 0); row <= last; ++row) {
    record.lines.push_back(GetLine(row));
  }
  record.oldline1 = old1;
  record.oldline2 = old2;
  record.newline1 = new1;
  record.newline2 = new2;
  record.firstrow = m_firstrow;
  record.firstcol = m_firstcol;
  record.cursrow = m_cursrow;
  record.curscol = m_curscol;
  record.selrow = m_selrow;
  record.selcol = m_selcol;
  return record;
}

// m_undo holds the newest record at the front, and m_curundo counts the records already undone.
// Kinds up to kUndoSelect merge whatever the row, while later kinds also need the same first row.
// A new step drops the undone records, so redo is lost. At most MaxUndo + 1 records are kept.
void CEditorModel::SaveUndo(std::int32_t kind, int old1, int old2, int new1, int new2) {
  const int maximum = m_prefs.MaxUndo;
  if (maximum <= 0) {
    return;
  }
  // Consecutive typing, deleting or moving is one step; typing merges only within one row.
  if (m_prefs.GroupUndo && m_curundo == 0 && !m_undo.empty() && kind != kUndoBlock &&
      m_undo.front().kind == kind && (kind <= kUndoSelect || m_undo.front().oldline1 == old1)) {
    return;
  }
  m_undo.erase(m_undo.begin(), m_undo.begin() + m_curundo);
  m_curundo = 0;
  m_undo.push_front(Record(kind, old1, old2, new1, new2));
  while (static_cast<int>(m_undo.size()) > maximum + 1) {
    m_undo.pop_back();
  }
}

// The record's new range is the rows to take out. first is held at last + 1 at most, so a range
// starting past the text becomes an empty range there. The scroll is clamped again after the
// cursor, since the row count may have changed.
void CEditorModel::ApplyUndoRecord(const TUndo& record) {
  const int last = std::min(record.newline2, LineCount() - 1);
  const int first = std::min(record.newline1, last + 1);
  // The saved rows go back where they were; with no rows saved the new rows are removed.
  ReplaceRows(first, last, record.lines);
  m_firstrow = record.firstrow;
  m_firstcol = record.firstcol;
  SetCursorAndAnchor(record.cursrow, record.curscol, record.selrow, record.selcol);
  m_firstrow = std::clamp(m_firstrow, 0, LineCount() - 1);
}

void CEditorModel::Undo() {
  if (!CanUndo()) {
    return;
  }
  TUndo& record = m_undo[static_cast<std::size_t>(m_curundo)];
  const int newCount = static_cast<int>(record.lines.size());
  TUndo reverse = Record(kUndoBlock, record.newline1, record.newline2, record.oldline1,
                         record.oldline1 + newCount - 1);
  ApplyUndoRecord(record);
  record = std::move(reverse);
  ++m_curundo;
}

// The mirror of Undo: step back first, then swap the record with its reverse. The reverse holds
// the cursor from before the undo, so redo restores it.
void CEditorModel::Redo() {
  if (!CanRedo()) {
    return;
  }
  --m_curundo;
  TUndo& record = m_undo[static_cast<std::size_t>(m_curundo)];
  const int newCount = static_cast<int>(record.lines.size());
  TUndo reverse = Record(kUndoBlock, record.newline1, record.newline2, record.oldline1,
                         record.oldline1 + newCount - 1);
  ApplyUndoRecord(record);
  record = std::move(reverse);
}

// The single path for changing rows. first may equal the line count to append, and last = first -
// 1 inserts without removing. An empty list only deletes, and if every row goes, one empty row is
// put back. Every new row is marked changed.
void CEditorModel::ReplaceRows(int first, int last, const QStringList& texts) {
  first = std::clamp(first, 0, LineCount());
  last = std::clamp(last, first - 1, LineCount() - 1);
  // The state the row after the replaced ones was coloured from: the replacement's last row
  // takes it as its old state, so that colouring goes on past it exactly when it now differs.
  const std::int32_t following =
      last >= 0 ? m_lines[static_cast<std::size_t>(last)].endcolor : kStateNormal;
  m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
  std::vector<RLine> added;
  added.reserve(static_cast<std::size_t>(texts.size()));
  for (const QString& text : texts) {
    RLine line(text);
    line.changed = true;
    added.push_back(std::move(line));
  }
  if (!added.empty()) {
    added.back().endcolor = following;
  }
  m_lines.insert(m_lines.begin() + first, std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  if (m_lines.empty()) {
    m_lines.emplace_back();
    m_lines.back().changed = true;
  }
  const int lastNew = std::min(first + static_cast<int>(texts.size()) - 1, LineCount() - 1);
  const int from = std::min(first, LineCount() - 1);
  if (m_names != nullptr) {
    RecolorLines(m_lines, LineCount() - 1, from, std::max(lastNew, from), *m_names);
  }
  MarkFound(from, std::max(lastNew, from));
  m_changed = true;
  if (m_host != nullptr) {
    m_host->TextChanged();
  }
}

// Writing past the end appends empty rows first. With 3 rows, SetLine(5, "x") adds "", "" and "x"
// as rows 3 to 5.
void CEditorModel::SetLine(int row, const QString& text) {
  if (row >= LineCount()) {
    QStringList texts;
    for (int r = LineCount(); r < row; ++r) {
      texts.push_back(QString());
    }
    texts.push_back(text);
    ReplaceRows(LineCount(), LineCount() - 1, texts);
    return;
  }
  ReplaceRows(row, row, {text});
}

// Records no undo, so callers save first. The start line is padded to the start column, so a start
// past its end keeps the blanks: "ab" from column 4 becomes "ab  " followed by the end line's
// remainder.
void CEditorModel::DeleteSelection() {
  if (!HasSelection()) {
    return;
  }
  const RPos start = SelStart();
  const RPos end = SelEnd();
  const QString joined =
      Padded(GetLine(start.row), start.col).left(start.col) + GetLine(end.row).mid(end.col);
  ReplaceRows(start.row, end.row, {joined});
  m_cursrow = m_selrow = start.row;
  m_curscol = m_selcol = start.col;
}

void CEditorModel::DeleteSelectionCommand() {
  if (!HasSelection()) {
    return;
  }
  SaveUndo(kUndoBlock, SelStart().row, SelEnd().row, SelStart().row, SelStart().row);
  DeleteSelection();
  ScrollToCursor();
}

// Ctrl+Space opens completion instead of typing. Control characters arrive as keys and are ignored
// here. Overwrite replaces a character only when there was no selection and the cursor is inside
// the line. Otherwise the line is padded to the cursor and the character inserted.
void CEditorModel::HandleKeyPress(QChar ch, RKeyState state) {
  if (ch == u' ' && state.ctrl) {
    if (m_host != nullptr) {
      m_host->UpdateCompletion(true);
    }
    return;
  }
  if (ch.unicode() < 32 || ch.unicode() == 127) {
    return;
  }
  const bool hadSelection = HasSelection();
  if (hadSelection) {
    SaveUndo(kUndoBlock, SelStart().row, SelEnd().row, SelStart().row, SelStart().row);
    DeleteSelection();
  } else {
    SaveUndo(kUndoInsert, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  }
  QString line = Padded(GetLine(m_cursrow), m_curscol);
  if (m_overwrite && !hadSelection && m_curscol < line.size()) {
    line[m_curscol] = ch;
  } else {
    line.insert(m_curscol, ch);
  }
  SetLine(m_cursrow, line);
  ++m_curscol;
  CollapseSelection();
  ScrollToCursor();
}

// By default the width reaches the next indent stop: with indent 4 at column 6 it is 2. With smart
// tabs, the nearest row above whose text, trailing blanks aside, reaches past the cursor sets the
// width. Above "if  x", column 0 gets width 4. No undo is saved here; the Tab key saves it.
void CEditorModel::InsertTab() {
  const int indent = std::max(m_prefs.IndentValue, 1);
  int width = indent - m_curscol % indent;
  if (m_prefs.SmartTabs) {
    for (int row = m_cursrow - 1; row >= 0; --row) {
      const QString above = GetLine(row);
      int used = static_cast<int>(above.size());
      while (used > 0 && above[used - 1] == u' ') {
        --used;
      }
      if (used <= m_curscol) {
        continue;
      }
      // To the start of the next word of that line: past a run of non-blanks, then blanks.
      int pos = m_curscol;
      while (pos < above.size() && above[pos] != u' ') {
        ++pos;
      }
      while (pos < above.size() && above[pos] == u' ') {
        ++pos;
      }
      if (pos > m_curscol) {
        width = pos - m_curscol;
      }
      break;
    }
  }
  QString line = Padded(GetLine(m_cursrow), m_curscol);
  line.insert(m_curscol, Blanks(width));
  SetLine(m_cursrow, line);
  m_curscol += width;
  CollapseSelection();
}

// The undo is saved before the move, so the record holds the old cursor. Clamp then brings
// whatever the lambda set back into range.
void CEditorModel::Move(RKeyState state, const std::function<void()>& move) {
  SaveUndo(state.shift ? kUndoSelect : kUndoMove, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  move();
  Clamp();
  if (!state.shift) {
    CollapseSelection();
  }
}

// Forward at or past the line end goes to the start of the next row. Otherwise it skips the rest
// of the word and then the gap, landing at the next word's start. Backward does the reverse and
// from column 0 goes to the end of the row above.
void CEditorModel::MoveToWord(bool forward) {
  const QString line = GetLine(m_cursrow);
  int col = std::min(m_curscol, static_cast<int>(line.size()));
  if (forward) {
    if (col >= line.size()) {
      if (m_cursrow + 1 < LineCount()) {
        ++m_cursrow;
        m_curscol = 0;
      }
      return;
    }
    while (col < line.size() && IsWordChar(line[col])) {
      ++col;
    }
    while (col < line.size() && !IsWordChar(line[col])) {
      ++col;
    }
    m_curscol = col;
    return;
  }
  if (col == 0) {
    if (m_cursrow > 0) {
      --m_cursrow;
      m_curscol = static_cast<int>(GetLine(m_cursrow).size());
    }
    return;
  }
  while (col > 0 && !IsWordChar(line[col - 1])) {
    --col;
  }
  while (col > 0 && IsWordChar(line[col - 1])) {
    --col;
  }
  m_curscol = col;
}

// At column 0 the row joins the row above, and the cursor lands at the old end of that row. Ctrl
// removes back to WordStart, always at least one character.
void CEditorModel::Backspace(bool ctrl) {
  if (HasSelection()) {
    DeleteSelectionCommand();
    return;
  }
  if (m_curscol == 0) {
    if (m_cursrow == 0) {
      return;
    }
    SaveUndo(kUndoBlock, m_cursrow - 1, m_cursrow, m_cursrow - 1, m_cursrow - 1);
    const QString above = GetLine(m_cursrow - 1);
    const QString joined = above + GetLine(m_cursrow);
    ReplaceRows(m_cursrow - 1, m_cursrow, {joined});
    --m_cursrow;
    m_curscol = static_cast<int>(above.size());
    CollapseSelection();
    return;
  }
  SaveUndo(kUndoDelete, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  QString line = GetLine(m_cursrow);
  int from = m_curscol - 1;
  if (ctrl) {
    from = WordStart(line, std::min(m_curscol, static_cast<int>(line.size())));
    if (from >= m_curscol) {
      from = m_curscol - 1;
    }
  } else if (m_prefs.AutomaticIndent && m_curscol == Indentation(line) &&
             m_curscol <= line.size()) {
    // Back to the indentation of the nearest line above that is indented less.
    from = 0;
    // Example: above rows indented 0 and 4, a cursor at column 8 of a row indented 8 goes back to
    // column 4, removing 4 blanks.
    for (int row = m_cursrow - 1; row >= 0; --row) {
      const QString above = GetLine(row);
      if (Indentation(above) < m_curscol) {
        from = Indentation(above);
        break;
      }
    }
  }
  // A cursor past the line end only moves: "ab" with the cursor at 5 keeps its text, and the
  // cursor goes to 4.
  if (from < line.size()) {
    line.remove(from, std::min(m_curscol, static_cast<int>(line.size())) - from);
    SetLine(m_cursrow, line);
  }
  m_curscol = from;
  CollapseSelection();
}

// At or past the line end the next row is joined. The line is padded to the cursor, so text pulled
// up starts at the cursor's column. Ctrl deletes to WordEnd, always at least one character.
void CEditorModel::DeleteForward(bool ctrl) {
  if (HasSelection()) {
    DeleteSelectionCommand();
    return;
  }
  QString line = GetLine(m_cursrow);
  if (m_curscol >= line.size()) {
    if (m_cursrow + 1 >= LineCount()) {
      return;
    }
    SaveUndo(kUndoBlock, m_cursrow, m_cursrow + 1, m_cursrow, m_cursrow);
    ReplaceRows(m_cursrow, m_cursrow + 1, {Padded(line, m_curscol) + GetLine(m_cursrow + 1)});
    return;
  }
  SaveUndo(kUndoDelete, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  int to = m_curscol + 1;
  if (ctrl) {
    to = std::max(WordEnd(line, m_curscol), to);
  }
  line.remove(m_curscol, to - m_curscol);
  SetLine(m_cursrow, line);
}

// The indent is taken from the nearest non-blank row at or above the cursor, after the selection
// is gone. "    foo(bar)" with the cursor at 8 becomes "    foo(" and "    bar)", with the cursor
// at (row + 1, 4).
void CEditorModel::Enter() {
  const RPos start = HasSelection() ? SelStart() : RPos{m_cursrow, m_curscol};
  const int lastRow = HasSelection() ? SelEnd().row : m_cursrow;
  // The step is saved before the selection goes, so that undo brings the selection back.
  SaveUndo(kUndoBlock, start.row, lastRow, start.row, start.row + 1);
  DeleteSelection();
  int indent = 0;
  if (m_prefs.AutomaticIndent) {
    for (int row = m_cursrow; row >= 0; --row) {
      const QString above = GetLine(row);
      if (!IsBlank(above)) {
        indent = Indentation(above);
        break;
      }
    }
  }
  const QString line = GetLine(m_cursrow);
  const QString left = line.left(m_curscol);
  const QString right = line.mid(m_curscol);
  ReplaceRows(m_cursrow, m_cursrow, {left, Blanks(indent) + right});
  ++m_cursrow;
  m_curscol = indent;
  CollapseSelection();
}

// Ctrl+Alt combinations are ignored. Every case that breaks out of the switch is clamped and
// scrolled into view at the end. Cases that return skip this, because the host handles them.
void CEditorModel::HandleKeyDown(EKey key, RKeyState state) {
  if (state.ctrl && state.alt) {
    return;
  }
  const int lineLength = static_cast<int>(GetLine(m_cursrow).size());
  const bool completion = m_host != nullptr && m_host->CompletionShown();
  switch (key) {
    case EKey::Backspace:
      Backspace(state.ctrl);
      if (m_host != nullptr) {
        m_host->UpdateCompletion(false);
      }
      break;
    case EKey::Tab:
      if (HasSelection()) {
        state.shift ? UnindentSelection() : IndentSelection();
      } else {
        // Without a selection, Shift+Tab unindents just the cursor's row, since cursor and anchor
        // share it.
        SaveUndo(kUndoInsert, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
        state.shift ? UnindentSelection() : InsertTab();
      }
      break;
    case EKey::Enter:
      if (completion) {
        m_host->CompletionAccept();
        return;
      }
      Enter();
      break;
    case EKey::Escape:
      if (m_host != nullptr) {
        m_host->CompletionHide();
      }
      CollapseSelection();
      break;
    case EKey::PageUp:
    case EKey::PageDown: {
      // Without Ctrl, the cursor and the view move together by a page. With 20 rows, PageDown from
      // cursor 5 and view 0 gives 25 and 20. With Ctrl, the cursor goes to the first or last
      // visible row.
      const int page = key == EKey::PageUp ? -m_rows : m_rows;
      Move(state, [&] {
        if (state.ctrl) {
          m_cursrow = key == EKey::PageUp ? m_firstrow : m_firstrow + m_rows - 1;
        } else {
          m_cursrow += page;
          m_firstrow = std::clamp(m_firstrow + page, 0, LineCount() - 1);
        }
      });
      break;
    }
    case EKey::Home:
    case EKey::End:
      Move(state, [&] {
        if (state.ctrl) {
          m_cursrow = key == EKey::Home ? 0 : LineCount() - 1;
        }
        m_curscol = key == EKey::Home ? 0 : static_cast<int>(GetLine(m_cursrow).size());
      });
      break;
    case EKey::Left:
      Move(state, [&] {
        if (state.ctrl) {
          MoveToWord(false);
        } else if (m_curscol > 0) {
          // Without CursorLine, a cursor past the line end first snaps to the end and then moves
          // one left.
          m_curscol = std::min(m_curscol, m_prefs.CursorLine ? m_curscol : lineLength) - 1;
        } else if (!m_prefs.CursorLine && m_cursrow > 0) {
          --m_cursrow;
          m_curscol = static_cast<int>(GetLine(m_cursrow).size());
        }
      });
      break;
    case EKey::Right:
      Move(state, [&] {
        if (state.ctrl) {
          MoveToWord(true);
        } else if (m_prefs.CursorLine || m_curscol < lineLength) {
          ++m_curscol;
        } else if (m_cursrow + 1 < LineCount()) {
          ++m_cursrow;
          m_curscol = 0;
        }
      });
      break;
    case EKey::Up:
    case EKey::Down:
      // While completion is shown, Up and Down move within its list and leave the text untouched.
      if (completion) {
        key == EKey::Up ? m_host->CompletionUp() : m_host->CompletionDown();
        return;
      }
      Move(state, [&] {
        const int step = key == EKey::Up ? -1 : 1;
        m_cursrow += step;
        if (state.ctrl) {
          m_firstrow = std::clamp(m_firstrow + step, 0, LineCount() - 1);
        }
      });
      break;
    case EKey::Insert:
      m_overwrite = !m_overwrite;
      break;
    case EKey::Delete:
      DeleteForward(state.ctrl);
      break;
    case EKey::Space:
      // Space is typed through HandleKeyPress, so nothing is done for the key itself.
      break;
    case EKey::A:
      if (state.ctrl) {
        SelectAll();
      }
      break;
    case EKey::C:
      if (state.ctrl) {
        ClipboardCopy();
      }
      break;
    case EKey::D:
      if (state.ctrl) {
        DeleteSelectionCommand();
      }
      break;
    case EKey::I:
      if (state.ctrl) {
        state.shift ? UnindentSelection() : IndentSelection();
      }
      break;
    case EKey::V:
      if (state.ctrl) {
        ClipboardPaste();
      }
      break;
    case EKey::X:
      if (state.ctrl) {
        ClipboardCut();
      }
      break;
    case EKey::Z:
      if (state.ctrl) {
        state.shift ? Redo() : Undo();
      }
      break;
    case EKey::F2:
      if (m_host != nullptr) {
        m_host->ShowSnippetMenu();
      }
      return;
    case EKey::F7:
      ChangeFont(-1);
      break;
    case EKey::F8:
      ChangeFont(1);
      break;
    case EKey::F9:
      m_prefs.ShowLineNumbers = !m_prefs.ShowLineNumbers;
      if (m_host != nullptr) {
        m_host->ViewChanged();
      }
      break;
    case EKey::F10:
      if (IsCode()) {
        m_prefs.ColorCode = !m_prefs.ColorCode;
        if (m_host != nullptr) {
          m_host->ViewChanged();
        }
      }
      break;
    case EKey::F11:
      if (m_host != nullptr) {
        m_host->UpdateCompletion(true);
      }
      break;
    case EKey::F12:
      if (m_host != nullptr) {
        m_host->ShowResource();
      }
      return;
  }
  Clamp();
  ScrollToCursor();
}

void CEditorModel::ChangeFont(int delta) {
  m_prefs.FontSize = std::clamp(m_prefs.FontSize + delta, kMinFontSize, kMaxFontSize);
  if (m_host != nullptr) {
    m_host->ViewChanged();
  }
}

// A selection ending at column 0 of a later row leaves that row out, so rows 2..5 selected to
// (5,0) indent rows 2 to 4. Columns other than 0 shift with the text, so the selection keeps the
// same characters.
void CEditorModel::IndentSelection() {
  const int first = std::min(m_selrow, m_cursrow);
  int last = std::max(m_selrow, m_cursrow);
  if (last > first && m_selcol == 0 && m_curscol == 0) {
    --last;
  }
  const int indent = std::max(m_prefs.IndentValue, 1);
  SaveUndo(kUndoBlock, first, last, first, last);
  QStringList rows;
  for (int row = first; row <= last; ++row) {
    rows.push_back(Blanks(indent) + GetLine(row));
  }
  ReplaceRows(first, last, rows);
  if (m_selcol != 0) {
    m_selcol += indent;
  }
  if (m_curscol != 0) {
    m_curscol += indent;
  }
}

// The amount is the smallest of the indent width and each non-blank row's indentation. Every row
// then loses the same count and no text is cut: with indent 4 and rows indented 6 and 2, both lose
// 2.
void CEditorModel::UnindentSelection() {
  const int first = std::min(m_selrow, m_cursrow);
  int last = std::max(m_selrow, m_cursrow);
  if (last > first && m_selcol == 0 && m_curscol == 0) {
    --last;
  }
  int n = std::max(m_prefs.IndentValue, 1);
  for (int row = first; row <= last; ++row) {
    const QString line = GetLine(row);
    if (!IsBlank(line)) {
      n = std::min(n, Indentation(line));
    }
  }
  if (n == 0) {
    return;
  }
  SaveUndo(kUndoBlock, first, last, first, last);
  QStringList rows;
  for (int row = first; row <= last; ++row) {
    rows.push_back(GetLine(row).mid(n));
  }
  ReplaceRows(first, last, rows);
  m_selcol = std::max(m_selcol - n, 0);
  m_curscol = std::max(m_curscol - n, 0);
}

bool CEditorModel::ClipboardCanPaste() const {
  return m_clipboard != nullptr && !m_clipboard->Text().isEmpty();
}

void CEditorModel::ClipboardCopy() {
  if (m_clipboard != nullptr && HasSelection()) {
    m_clipboard->SetText(SelectedText());
  }
}

// Copies before deleting. The deletion records its own undo, so one undo brings the text back.
void CEditorModel::ClipboardCut() {
  if (!HasSelection()) {
    return;
  }
  ClipboardCopy();
  DeleteSelectionCommand();
}

void CEditorModel::ClipboardPaste() {
  if (ClipboardCanPaste()) {
    Paste(m_clipboard->Text());
  }
}

// Unlike SplitLines, a final break yields a final empty piece, so the remainder of the line lands
// on a new row. Pasting "a\r\nb" at column 3 of "xyz123" gives "xyza" and "b123", with the cursor
// after the b. The undo range covers the rows the pieces will fill.
void CEditorModel::Paste(const QString& text) {
  QStringList pieces;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      pieces.push_back(current);
      current.clear();
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        ++i;
      }
    } else {
      current += text[i];
    }
  }
  // A text ending in a line break ends with an empty line.
  pieces.push_back(current);
  const int indent = std::max(m_prefs.IndentValue, 1);
  for (QString& piece : pieces) {
    piece = Cleaned(piece, indent);
  }
  const RPos start = HasSelection() ? SelStart() : RPos{m_cursrow, m_curscol};
  const int lastRow = HasSelection() ? SelEnd().row : m_cursrow;
  SaveUndo(kUndoBlock, start.row, lastRow, start.row,
           start.row + static_cast<int>(pieces.size()) - 1);
  DeleteSelection();
  const QString line = Padded(GetLine(m_cursrow), m_curscol);
  const QString after = line.mid(m_curscol);
  const int endCol = static_cast<int>(pieces.back().size()) + (pieces.size() == 1 ? m_curscol : 0);
  pieces.front().prepend(line.left(m_curscol));
  pieces.back().append(after);
  ReplaceRows(m_cursrow, m_cursrow, pieces);
  m_cursrow += static_cast<int>(pieces.size()) - 1;
  m_curscol = endCol;
  CollapseSelection();
  ScrollToCursor();
}

// Snapshots the whole text, so one undo reverses a drag whatever it moved. DragSelectionTo widens
// this record's new range to the whole text afterwards.
void CEditorModel::BeginTextDrag() {
  SaveUndo(kUndoBlock, 0, LineCount() - 1, 0, LineCount() - 1);
}

void CEditorModel::DragSelectionTo(int row, int col, bool copy) {
  if (!HasSelection()) {
    return;
  }
  row = std::clamp(row, 0, LineCount() - 1);
  col = std::max(col, 0);
  if (!m_prefs.CursorLine) {
    col = std::min(col, static_cast<int>(GetLine(row).size()));
  }
  const RPos start = SelStart();
  const RPos end = SelEnd();
  const RPos target{row, col};
  // Moving into the selection itself does nothing, while copying there is allowed.
  if (!copy && start <= target && target <= end) {
    return;
  }
  const QString text = SelectedText();
  // Where the target lies once the selection is gone.
  RPos at = target;
  // A target after the selection shifts left by the deleted text. With a selection from (2,3) to
  // (4,5), target (6,1) becomes (4,1), and target (4,9) becomes (2,7).
  if (!copy && end <= target) {
    if (target.row == end.row) {
      at = {start.row, start.col + (target.col - end.col)};
    } else {
      at = {target.row - (end.row - start.row), target.col};
    }
  }
  if (!copy) {
    DeleteSelection();
  }
  m_cursrow = at.row;
  m_curscol = at.col;
  CollapseSelection();
  // SelectedText joins rows with CR LF, so splitting on it gives the rows back. A selection that
  // took its line break gives a last empty piece, so the text after the drop point moves to a new
  // row.
  const QStringList pieces = text.split(QStringLiteral("\r\n"));
  const QString line = Padded(GetLine(at.row), at.col);
  QStringList rows = pieces;
  rows.front().prepend(line.left(at.col));
  rows.back().append(line.mid(at.col));
  ReplaceRows(at.row, at.row, rows);
  const int endRow = at.row + static_cast<int>(pieces.size()) - 1;
  const int endCol = static_cast<int>(pieces.back().size()) + (pieces.size() == 1 ? at.col : 0);
  m_selrow = at.row;
  m_selcol = at.col;
  m_cursrow = endRow;
  m_curscol = endCol;
  // Only when the drag's record is still on top: it then covers every current row, so undo
  // replaces the whole text with the snapshot.
  if (!m_undo.empty() && m_curundo == 0) {
    m_undo.front().newline2 = LineCount() - 1;
  }
  ScrollToCursor();
}

void CEditorModel::FindString(const QString& text, bool matchCase, bool wholeWord) {
  // Unchanged find settings skip re-marking every line.
  if (text == m_findstr && matchCase == m_findcase && wholeWord == m_findwhole) {
    return;
  }
  m_findstr = text;
  m_findcase = matchCase;
  m_findwhole = wholeWord;
  MarkFound(0, LineCount() - 1);
}

bool CEditorModel::Matches(const QString& line, int col) const {
  const int length = static_cast<int>(m_findstr.size());
  if (m_findstr.isEmpty() || col < 0 || col + length > line.size()) {
    return false;
  }
  for (int i = 0; i < length; ++i) {
    const QChar a = line[col + i];
    const QChar b = m_findstr[i];
    if (m_findcase ? a != b : Upper(a) != Upper(b)) {
      return false;
    }
  }
  if (m_findwhole) {
    // A boundary is needed only where the occurrence begins or ends with a word character. Finding
    // "(" as a whole word still matches in "f(x)".
    const bool startsWord = !IsWordChar(line[col]) || col == 0 || !IsWordChar(line[col - 1]);
    const int last = col + length - 1;
    const bool endsWord =
        !IsWordChar(line[last]) || last + 1 >= line.size() || !IsWordChar(line[last + 1]);
    return startsWord && endsWord;
  }
  return true;
}

// Marks are rebuilt for the given rows only. Overlapping occurrences are all marked: "aa" in "aaa"
// marks all three characters. Relies on chars having one entry per character of the line.
void CEditorModel::MarkFound(int first, int last) {
  const bool show = m_prefs.ShowFind && !m_findstr.isEmpty();
  last = std::min(last, LineCount() - 1);
  for (int row = std::max(first, 0); row <= last; ++row) {
    RLine& line = m_lines[static_cast<std::size_t>(row)];
    for (RChar& c : line.chars) {
      c.search = false;
    }
    if (!show) {
      continue;
    }
    for (int col = 0; col < line.theline.size(); ++col) {
      if (Matches(line.theline, col)) {
        for (int i = 0; i < m_findstr.size(); ++i) {
          line.chars[static_cast<std::size_t>(col + i)].search = true;
        }
      }
    }
  }
}

// The starting column is included. A column out of range just moves on: forward from a column past
// the line end continues on the next row, and backward from column -1 starts at the end of the row
// above.
std::optional<CEditorModel::RPos> CEditorModel::Search(RPos from, bool forward) const {
  if (m_findstr.isEmpty()) {
    return std::nullopt;
  }
  if (forward) {
    for (int row = std::max(from.row, 0); row < LineCount(); ++row) {
      const QString line = GetLine(row);
      for (int col = row == from.row ? from.col : 0; col < line.size(); ++col) {
        if (Matches(line, col)) {
          return RPos{row, col};
        }
      }
    }
    return std::nullopt;
  }
  for (int row = std::min(from.row, LineCount() - 1); row >= 0; --row) {
    const QString line = GetLine(row);
    for (int col = row == from.row ? from.col : static_cast<int>(line.size()) - 1; col >= 0;
         --col) {
      if (Matches(line, col)) {
        return RPos{row, col};
      }
    }
  }
  return std::nullopt;
}

bool CEditorModel::Select(std::optional<RPos> found) {
  if (!found) {
    return false;
  }
  SaveUndo(kUndoSelect, m_cursrow, m_cursrow, m_cursrow, m_cursrow);
  // The cursor at the occurrence's start, the anchor at its end.
  m_cursrow = m_selrow = found->row;
  m_curscol = found->col;
  m_selcol = found->col + static_cast<int>(m_findstr.size());
  ScrollToCursor();
  return true;
}

bool CEditorModel::FindFirst() {
  return Select(Search({0, 0}, true));
}

bool CEditorModel::FindLast() {
  return Select(
      Search({LineCount() - 1, static_cast<int>(GetLine(LineCount() - 1).size())}, false));
}

// The cursor sits at the start of the current occurrence, so searching from one column on finds
// the next one rather than the same one.
bool CEditorModel::FindNext() {
  return Select(Search({m_cursrow, m_curscol + 1}, true));
}

bool CEditorModel::FindPrevious() {
  return Select(Search({m_cursrow, m_curscol - 1}, false));
}

bool CEditorModel::Replace(std::optional<RPos> found, const QString& with) {
  if (!found) {
    return false;
  }
  // Recorded as an insert on that row, so with grouping it may merge with typing on the same row.
  SaveUndo(kUndoInsert, found->row, found->row, found->row, found->row);
  QString line = GetLine(found->row);
  line.replace(found->col, m_findstr.size(), with);
  SetLine(found->row, line);
  // The replacement is selected, the cursor at its start.
  m_cursrow = m_selrow = found->row;
  m_curscol = found->col;
  m_selcol = found->col + static_cast<int>(with.size());
  ScrollToCursor();
  return true;
}

bool CEditorModel::ReplaceFirst(const QString& with) {
  return Replace(Search({0, 0}, true), with);
}

bool CEditorModel::ReplaceLast(const QString& with) {
  return Replace(
      Search({LineCount() - 1, static_cast<int>(GetLine(LineCount() - 1).size())}, false), with);
}

bool CEditorModel::ReplaceNext(const QString& with) {
  return Replace(Search({m_cursrow, m_curscol + 1}, true), with);
}

bool CEditorModel::ReplacePrevious(const QString& with) {
  return Replace(Search({m_cursrow, m_curscol - 1}, false), with);
}

// A single block undo covers all replacements. Each row is edited in a local copy and written once
// it has no match left. Replacing "a" by "bb" in "aXa" gives "bbXbb" with the cursor at 5.
bool CEditorModel::ReplaceAll(const QString& with) {
  std::optional<RPos> found = Search({0, 0}, true);
  if (!found) {
    return false;
  }
  SaveUndo(kUndoBlock, 0, LineCount() - 1, 0, LineCount() - 1);
  // Row by row, each search going on after the previous replacement, so a replacement that
  // holds the find text is not found again.
  int lastRow = -1;
  QString line;
  while (found) {
    if (found->row != lastRow) {
      if (lastRow >= 0) {
        SetLine(lastRow, line);
      }
      lastRow = found->row;
      line = GetLine(lastRow);
    }
    line.replace(found->col, m_findstr.size(), with);
    const int next = found->col + static_cast<int>(with.size());
    found.reset();
    for (int col = next; col < line.size(); ++col) {
      if (Matches(line, col)) {
        found = RPos{lastRow, col};
        break;
      }
    }
    if (!found) {
      SetLine(lastRow, line);
      m_cursrow = m_selrow = lastRow;
      m_curscol = m_selcol = next;
      found = Search({lastRow + 1, 0}, true);
      lastRow = -1;
    }
  }
  Clamp();
  ScrollToCursor();
  return true;
}

// No names, or checking turned off in the preferences, counts as passing. The error's line and
// column are 1-based. An error past the last row is shown at the end of the last row. An error on
// "    x" at column 2 moves to the end of the row above.
bool CEditorModel::CheckNow() {
  m_errorrow.reset();
  m_errortext.clear();
  if (m_names == nullptr || !m_prefs.CheckCode) {
    return true;
  }
  if (script::CheckCode(GetTheText(), *m_names)) {
    return true;
  }
  const RCodeError& error = LastCodeError();
  int row = error.line - 1;
  int col = error.column - 1;
  if (row > LineCount() - 1) {
    row = LineCount() - 1;
    col = static_cast<int>(GetLine(row).size());
  }
  // An error in the leading blanks of a row belongs to the end of the row before.
  const QString line = GetLine(row);
  if (row > 0 && (col < Indentation(line) || IsBlank(line))) {
    --row;
    col = static_cast<int>(GetLine(row).size());
  }
  m_errorrow = std::max(row, 0);
  m_errorcol = std::max(col, 0);
  m_errortext = QStringLiteral(" ERROR at line ") + QString::number(*m_errorrow + 1) +
                QStringLiteral(" pos ") + QString::number(m_errorcol + 1) + QStringLiteral(": ") +
                error.message;
  return false;
}

void CEditorModel::GoToError() {
  if (m_errorrow) {
    ShowPosition(*m_errorrow, m_errorcol);
  }
}

// Brackets inside comments or values are skipped, both under the cursor and while scanning. Only
// the same bracket pair is counted: from "(" in "(a[b)c)", the "[" is ignored and the partner is
// the first ")" at depth 0. Empty rows are skipped by the inner loop. Without a partner, atBracket
// is set and partner is left empty.
CEditorModel::RBracketMatch CEditorModel::MatchBracket() const {
  RBracketMatch match;
  if (!m_prefs.ShowMatching) {
    return match;
  }
  const RLine& here = m_lines[static_cast<std::size_t>(m_cursrow)];
  if (m_curscol >= static_cast<int>(here.chars.size())) {
    return match;
  }
  const RChar& at = here.chars[static_cast<std::size_t>(m_curscol)];
  static const QString kOpen = QStringLiteral("([{");
  static const QString kClose = QStringLiteral(")]}");
  const qsizetype open = kOpen.indexOf(QChar(at.ch));
  const qsizetype close = kClose.indexOf(QChar(at.ch));
  if ((open < 0 && close < 0) || at.kind == kCommentText || at.kind == kValueText) {
    return match;
  }
  match.atBracket = true;
  match.row = m_cursrow;
  match.col = m_curscol;
  const bool forward = open >= 0;
  const char16_t same = at.ch;
  const char16_t other = forward ? kClose[open].unicode() : kOpen[close].unicode();
  int depth = 0;
  int row = m_cursrow;
  int col = m_curscol;
  while (true) {
    col += forward ? 1 : -1;
    while (col < 0 ||
           col >= static_cast<int>(m_lines[static_cast<std::size_t>(row)].chars.size())) {
      row += forward ? 1 : -1;
      if (row < 0 || row >= LineCount()) {
        return match;
      }
      col = forward ? 0 : static_cast<int>(m_lines[static_cast<std::size_t>(row)].chars.size()) - 1;
    }
    const RChar& c = m_lines[static_cast<std::size_t>(row)].chars[static_cast<std::size_t>(col)];
    if (c.kind == kCommentText || c.kind == kValueText) {
      continue;
    }
    if (c.ch == same) {
      ++depth;
    } else if (c.ch == other) {
      if (depth == 0) {
        match.partner = std::make_pair(row, col);
        return match;
      }
      --depth;
    }
  }
}

QString CEditorModel::PositionText() const {
  // Field widths pad to the right: cursor row index 4 of 120 at column index 6 gives "   5/120:
  // 7".
  return QStringLiteral("%1/%2: %3").arg(m_cursrow + 1, 4).arg(LineCount()).arg(m_curscol + 1, 3);
}

QString CEditorModel::ModeText() const {
  return m_overwrite ? QStringLiteral("OVR") : QStringLiteral("INS");
}

QString CEditorModel::ModifiedText() const {
  return m_changed ? QStringLiteral("Modified") : QString();
}

QString CEditorModel::FontText() const {
  return QString::number(m_prefs.FontSize) + QStringLiteral(" pt");
}

// A cancelled dialog or an unreadable file changes nothing. Loading goes through ReplaceRows as
// one block undo, so unlike SetTheText it can be undone and marks the text modified.
void CEditorModel::Load() {
  platform::Ui& ui = platform::Ui::Current();
  const std::optional<QString> chosen =
      ui.OpenFileName(QStringLiteral("Load Code from a Text File"), kTextFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  const std::optional<QString> text = platform::ReadUserTextFile(*chosen);
  if (!text) {
    return;
  }
  QStringList rows;
  const int indent = std::max(m_prefs.IndentValue, 1);
  for (const QString& line : SplitLines(*text)) {
    rows.push_back(Cleaned(line, indent));
  }
  SaveUndo(kUndoBlock, 0, LineCount() - 1, 0, static_cast<int>(rows.size()) - 1);
  ReplaceRows(0, LineCount() - 1, rows);
  ShowPosition(0, 0);
}

void CEditorModel::Save() {
  platform::Ui& ui = platform::Ui::Current();
  const std::optional<QString> chosen =
      ui.SaveFileName(QStringLiteral("Save Code to a Text File"), kTextFilter, QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString name = *chosen;
  // ".txt" is added only when the chosen name has no extension.
  if (platform::ExtractFileExt(platform::ExtractFileName(name)).isEmpty()) {
    name += QStringLiteral(".txt");
  }
  // Written as UTF-8 with CR LF after each line, as GetTheText builds it. The modified flag is not
  // touched here.
  const QByteArray bytes = GetTheText().toUtf8();
  if (!platform::WriteWholeFile(name, bytes)) {
    ui.Message(QStringLiteral("Cannot write the file ") + name + QLatin1Char('.'),
               platform::Ui::MessageKind::Error);
  }
}

}  // namespace script
