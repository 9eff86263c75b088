#pragma once

#include "script/Editor_Lines.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace platform {
struct Preferences;
}

namespace script {

class CProjectNames;

// The keys the editor acts on; the widget maps the toolkit's keys to these.
enum class EKey {
  Backspace,
  Tab,
  Enter,
  Escape,
  PageUp,
  PageDown,
  Home,
  End,
  Left,
  Right,
  Up,
  Down,
  Insert,
  Delete,
  Space,
  A,
  C,
  D,
  I,
  V,
  X,
  Z,
  F2,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct RKeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The system clipboard, as the editor sees it.
class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
};

// What the editor asks of the window around it: the completion list, the snippet menu, the
// resource under the cursor, and word of every change. All optional.
class IEditorHost {
 public:
  virtual ~IEditorHost() = default;
  // After every change of the text.
  virtual void TextChanged() {}
  // After a change of the font size, line numbers or colour coding.
  virtual void ViewChanged() {}
  virtual bool CompletionShown() const { return false; }
  virtual void CompletionUp() {}
  virtual void CompletionDown() {}
  // Enter with the list shown: the host calls ReplaceCompletion with the chosen name.
  virtual void CompletionAccept() {}
  virtual void CompletionHide() {}
  virtual void UpdateCompletion(bool /*forced*/) {}
  virtual void ShowSnippetMenu() {}
  virtual void ShowResource() {}
};

// One step of the undo history: the text of rows oldline1..oldline2 before a change, the rows
// newline1..newline2 that replaced them, and the view, cursor and anchor before it.
struct TUndo {
  // 0 cursor movement, 1 selection change, 2 deletion within a row, 3 insertion within a row,
  // 4 anything else.
  std::int32_t kind = 0;
  QStringList lines;
  std::int32_t oldline1 = 0;
  std::int32_t oldline2 = 0;
  std::int32_t newline1 = 0;
  std::int32_t newline2 = 0;
  std::int32_t firstrow = 0;
  std::int32_t firstcol = 0;
  std::int32_t cursrow = 0;
  std::int32_t curscol = 0;
  std::int32_t selrow = 0;
  std::int32_t selcol = 0;
};

inline constexpr std::int32_t kUndoMove = 0;
inline constexpr std::int32_t kUndoSelect = 1;
inline constexpr std::int32_t kUndoDelete = 2;
inline constexpr std::int32_t kUndoInsert = 3;
inline constexpr std::int32_t kUndoBlock = 4;

inline constexpr std::int32_t kMinFontSize = 7;
inline constexpr std::int32_t kMaxFontSize = 32;

// The text, cursor, selection, undo history, find and error state of the code editor, without
// widgets: the editor window paints it and forwards its keys and mouse actions here. Code mode
// colours the lines and checks them against a project's names; text mode does neither. The
// preferences are read as they are at each use (indentation, undo, find options...), and the
// font size, line numbers and colour coding keys change them.
class CEditorModel {
 public:
  explicit CEditorModel(platform::Preferences& prefs);

  // Code mode with the names lookups use, or text mode (nullptr). Not owned.
  void SetNames(const CProjectNames* names);
  bool IsCode() const { return m_names != nullptr; }
  void SetHost(IEditorHost* host) { m_host = host; }
  void SetClipboard(IClipboard* clipboard) { m_clipboard = clipboard; }

  // Replaces the text: split at CR, LF and CR LF; a tab becomes blanks to the next indent stop
  // and any other control character a blank. Clears the undo history and the error; nothing
  // counts as changed.
  void SetTheText(const QString& text);
  // Every line followed by CR LF.
  QString GetTheText() const;

  const RLines& Lines() const { return m_lines; }
  int LineCount() const { return static_cast<int>(m_lines.size()); }
  // The empty text outside the lines.
  QString GetLine(int row) const;
  bool Changed() const { return m_changed; }

  int CursorRow() const { return m_cursrow; }
  int CursorCol() const { return m_curscol; }
  int AnchorRow() const { return m_selrow; }
  int AnchorCol() const { return m_selcol; }
  bool Overwrite() const { return m_overwrite; }
  bool HasSelection() const { return m_cursrow != m_selrow || m_curscol != m_selcol; }
  // The selected text, rows joined by CR LF.
  QString SelectedText() const;

  // The view: the rows and columns that fit, the first shown.
  void SetViewSize(int rows, int cols);
  int VisibleRows() const { return m_rows; }
  int VisibleCols() const { return m_cols; }
  int FirstRow() const { return m_firstrow; }
  int FirstCol() const { return m_firstcol; }
  // Scrolls without moving the cursor (scroll bars, the wheel).
  void ScrollTo(int firstRow, int firstCol);
  void ScrollToCursor();

  // The cursor at row r, column c (kept within the text), no selection, scrolled into view.
  void ShowPosition(int row, int col);
  // A click: the cursor there; with `extend` the anchor stays, making a selection.
  void PlaceCursor(int row, int col, bool extend);
  void SelectWordAt(int row, int col);
  void SelectRow(int row);
  void SelectAll();
  void CollapseSelection();

  // Whether a cell lies inside the selection (for the start of a text drag).
  bool InSelection(int row, int col) const;
  // A text drag: one undo step for the whole drag, then the selection moves (or with `copy`, a
  // copy of it is put) at each position it is dragged to, and stays selected there.
  void BeginTextDrag();
  void DragSelectionTo(int row, int col, bool copy);

  // Typing of one character. Ctrl+Space asks for the completion list instead.
  void HandleKeyPress(QChar ch, RKeyState state);
  // A key; nothing while Ctrl and Alt are both held (AltGr arrives as typed text).
  void HandleKeyDown(EKey key, RKeyState state);
  void InsertTab();

  bool CanUndo() const { return m_curundo < static_cast<int>(m_undo.size()); }
  bool CanRedo() const { return m_curundo > 0; }
  void Undo();
  void Redo();

  bool ClipboardCanCut() const { return HasSelection(); }
  bool ClipboardCanPaste() const;
  void ClipboardCut();
  void ClipboardCopy();
  void ClipboardPaste();
  // Deletes the selection as its own undo step (the Delete command).
  void DeleteSelectionCommand();
  void IndentSelection();
  void UnindentSelection();

  // The find text and options; the occurrences are marked anew when anything differs. An empty
  // text finds nothing.
  void FindString(const QString& text, bool matchCase, bool wholeWord);
  const QString& FindText() const { return m_findstr; }
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrevious();
  bool ReplaceFirst(const QString& with);
  bool ReplaceLast(const QString& with);
  bool ReplaceNext(const QString& with);
  bool ReplacePrevious(const QString& with);
  bool ReplaceAll(const QString& with);

  // Runs the check of code mode (when the preferences ask for it) and places its error:
  // whether the code is valid, and the error's row and column and the error bar's text.
  bool CheckNow();
  std::optional<int> ErrorRow() const { return m_errorrow; }
  int ErrorCol() const { return m_errorcol; }
  const QString& ErrorText() const { return m_errortext; }
  // The cursor to the error.
  void GoToError();

  // Bracket matching at the cursor, for drawing: whether the cursor stands before a bracket,
  // and where its partner is (none when unmatched).
  struct RBracketMatch {
    bool atBracket = false;
    int row = 0;
    int col = 0;
    std::optional<std::pair<int, int>> partner;
  };
  RBracketMatch MatchBracket() const;

  // The status bar: "%4d/%d: %3d", "INS" or "OVR", "Modified" (or empty), "%d pt".
  QString PositionText() const;
  QString ModeText() const;
  QString ModifiedText() const;
  QString FontText() const;

  // Load and Save a text file, asked for through platform::Ui. Load is one undo step.
  void Load();
  void Save();

  // The primitives that completion and snippets build on. SaveUndo records a step before a
  // change of rows old1..old2 into new1..new2 (or a cursor step); ReplaceRows replaces rows
  // first..last (last = first - 1 inserts) by `texts`, colours them and the rows their change
  // reaches, marks the occurrences of the find text and tells the host.
  void SaveUndo(std::int32_t kind, int old1, int old2, int new1, int new2);
  void ReplaceRows(int first, int last, const QStringList& texts);
  void SetCursorAndAnchor(int row, int col, int anchorRow, int anchorCol);
  platform::Preferences& Prefs() { return m_prefs; }
  const platform::Preferences& Prefs() const { return m_prefs; }

 private:
  struct RPos {
    int row;
    int col;
    friend auto operator<=>(const RPos&, const RPos&) = default;
  };
  RPos SelStart() const;
  RPos SelEnd() const;
  void SetLine(int row, const QString& text);
  void DeleteSelection();
  void ApplyUndoRecord(const TUndo& record);
  TUndo Record(std::int32_t kind, int old1, int old2, int new1, int new2) const;
  void Clamp();
  void Move(RKeyState state, const std::function<void()>& move);
  void MoveToWord(bool forward);
  void Backspace(bool ctrl);
  void DeleteForward(bool ctrl);
  void Enter();
  void Paste(const QString& text);
  void ChangeFont(int delta);
  void MarkFound(int first, int last);
  bool Matches(const QString& line, int col) const;
  std::optional<RPos> Search(RPos from, bool forward) const;
  bool Select(std::optional<RPos> found);
  bool Replace(std::optional<RPos> found, const QString& with);

  platform::Preferences& m_prefs;
  const CProjectNames* m_names = nullptr;
  IEditorHost* m_host = nullptr;
  IClipboard* m_clipboard = nullptr;

  RLines m_lines;
  int m_rows = 20;
  int m_cols = 80;
  int m_cursrow = 0;
  int m_curscol = 0;
  int m_firstrow = 0;
  int m_firstcol = 0;
  int m_selrow = 0;
  int m_selcol = 0;
  bool m_changed = false;
  bool m_overwrite = false;

  QString m_findstr;
  bool m_findcase = true;
  bool m_findwhole = false;

  // Slot 0 is the newest step; the first m_curundo steps are undone (the redo depth). Grows
  // on demand up to the preference's maximum + 1 steps.
  std::deque<TUndo> m_undo;
  int m_curundo = 0;

  std::optional<int> m_errorrow;
  int m_errorcol = 0;
  QString m_errortext;
};

}  // namespace script
