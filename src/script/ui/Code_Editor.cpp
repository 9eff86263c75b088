/*
 * Hosts a text-editing model in a Qt widget. An inner view paints the visible rows cell by cell
 * and turns keys, mouse and wheel into model calls. The outer editor owns the scroll bars, an
 * error button, five status labels, the context menu, the blink and completion timers, and
 * printing. After each change, Refresh re-runs the model's check, copies its texts and scroll
 * position into the widgets, restarts the cursor blink and the completion delay, and repaints.
 * Completion state is shared through the global CompletionFlags: keys arm and disarm it, and two
 * timers read it.
 */
#include "script/ui/Code_Editor.h"

#include "model/Font_Glyphs.h"
#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "script/Code_Colour.h"
#include "script/ui/Completion_Form.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGlyphRun>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace script {

namespace {

// The line-number gutter, in character cells.
constexpr int kGutterCells = 5;
// After each Refresh the cursor stays shown for kFirstBlinkMs; the blink timer then switches to
// toggling every kBlinkMs.
constexpr int kBlinkMs = 500;
constexpr int kFirstBlinkMs = 1000;
// Period of the timer that hides the completion list once focus or arming is lost.
constexpr int kComplTickMs = 50;
// Rows scrolled per wheel event; only the sign of the wheel delta is used.
constexpr int kWheelRows = 4;

// Passes the model's clipboard calls to the system clipboard.
class TSystemClipboard final : public IClipboard {
 public:
  QString Text() const override { return QGuiApplication::clipboard()->text(); }
  void SetText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

// Maps Qt keys to the model's commands. Backtab becomes Tab, which the caller marks as shifted.
// Unlisted keys return nothing, so they are typed or passed on.
std::optional<EKey> KeyOf(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return EKey::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return EKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return EKey::Enter;
    case Qt::Key_Escape:
      return EKey::Escape;
    case Qt::Key_PageUp:
      return EKey::PageUp;
    case Qt::Key_PageDown:
      return EKey::PageDown;
    case Qt::Key_Home:
      return EKey::Home;
    case Qt::Key_End:
      return EKey::End;
    case Qt::Key_Left:
      return EKey::Left;
    case Qt::Key_Right:
      return EKey::Right;
    case Qt::Key_Up:
      return EKey::Up;
    case Qt::Key_Down:
      return EKey::Down;
    case Qt::Key_Insert:
      return EKey::Insert;
    case Qt::Key_Delete:
      return EKey::Delete;
    case Qt::Key_F2:
      return EKey::F2;
    case Qt::Key_F7:
      return EKey::F7;
    case Qt::Key_F8:
      return EKey::F8;
    case Qt::Key_F9:
      return EKey::F9;
    case Qt::Key_F10:
      return EKey::F10;
    case Qt::Key_F11:
      return EKey::F11;
    case Qt::Key_F12:
      return EKey::F12;
    default:
      return std::nullopt;
  }
}

// The letters that are commands with Ctrl.
std::optional<EKey> CtrlKeyOf(int key) {
  switch (key) {
    case Qt::Key_A:
      return EKey::A;
    case Qt::Key_C:
      return EKey::C;
    case Qt::Key_D:
      return EKey::D;
    case Qt::Key_I:
      return EKey::I;
    case Qt::Key_V:
      return EKey::V;
    case Qt::Key_X:
      return EKey::X;
    case Qt::Key_Z:
      return EKey::Z;
    default:
      return std::nullopt;
  }
}

// Escapes the text for rich text and turns spaces into non-breaking ones, so runs of spaces in the
// argument help are not collapsed.
QString Escaped(const QString& text) {
  return text.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;"));
}

}  // namespace

// The text area: paints the visible rows and passes keys and the mouse to the editor.
class TEditorView : public QWidget {
 public:
  // Strong focus and input-method input let the view take keys. The opaque-paint attribute fits
  // because paintEvent fills the whole rectangle first.
  explicit TEditorView(TEditor& editor) : QWidget(&editor), m_editor(editor) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
  }

 protected:
  // Returning false keeps Tab and Backtab inside the editor instead of moving the focus.
  bool focusNextPrevChild(bool) override { return false; }
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    m_editor.ViewResized();
  }
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override {
    m_editor.UpdateMenu();
    // The menu's enabled, visible and checked items are brought up to date just before it opens.
    m_editor.m_menu->popup(event->globalPos());
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    // Refresh shows the cursor solid again and repaints.
    m_editor.Refresh();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    // Repaints so that the cursor, which is drawn only while focused, disappears.
    update();
  }

 private:
  // MaybeDrag means pressed inside the selection but not yet moved out of it; Dragging means the
  // selection text is being moved.
  enum class EMouse { None, Selecting, MaybeDrag, Dragging };
  // The cell nearest the point: columns round to the nearest cell boundary.
  std::pair<int, int> CellAt(QPointF at) const {
    const CEditorModel& model = m_editor.m_model;
    const double x = at.x() - m_editor.GutterWidth();
    // Example: with charw 8 and no gutter, x 13 gives 13/8 = 1.625, which rounds to column 2, so a
    // click right of a character's middle lands after it.
    const int col = static_cast<int>(std::lround(x / m_editor.m_charw)) + model.FirstCol();
    const int row = static_cast<int>(std::floor(at.y() / m_editor.m_charh)) + model.FirstRow();
    // The row is kept within the text; the column is only kept from going negative.
    return {std::clamp(row, 0, model.LineCount() - 1), std::max(col, 0)};
  }

  TEditor& m_editor;
  EMouse m_mouse = EMouse::None;
  bool m_copyDrag = false;
};

void TEditorView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const CEditorModel& model = m_editor.m_model;
  const platform::Preferences& prefs = m_editor.m_prefs;
  const auto colour = [&prefs](int index) {
    return prefs.CodeColor[static_cast<std::size_t>(index)].ToQColor();
  };
  const int charw = m_editor.m_charw;
  const int charh = m_editor.m_charh;
  const int gutter = m_editor.GutterWidth();
  // CodeColor indices 9, 10 and 11 serve as the background, current-row and selection fills in
  // this method.
  painter.fillRect(rect(), colour(9));
  QFont plain = m_editor.m_font;
  QFont bold = plain;
  bold.setBold(true);
  QFont italic = plain;
  italic.setItalic(true);
  const int ascent = QFontMetrics(plain).ascent();
  const bool selection = model.HasSelection();
  const std::pair<int, int> cursor{model.CursorRow(), model.CursorCol()};
  const std::pair<int, int> anchor{model.AnchorRow(), model.AnchorCol()};
  // The selection is the half-open range from the smaller to the larger of cursor and anchor,
  // compared by row first, then column.
  const std::pair<int, int> selStart = std::min(cursor, anchor);
  const std::pair<int, int> selEnd = std::max(cursor, anchor);
  // Colour kinds are used only for code with colouring on; otherwise every character is drawn as
  // normal text.
  const bool colouring = model.IsCode() && prefs.ColorCode;
  const std::optional<int> errorRow = model.ErrorRow();
  // Rows are drawn until the view's bottom edge or the last line, whichever comes first.
  for (int screenRow = 0; screenRow * charh < height(); ++screenRow) {
    const int row = model.FirstRow() + screenRow;
    if (row >= model.LineCount()) {
      break;
    }
    const RLine& line = model.Lines()[static_cast<std::size_t>(row)];
    const int y = screenRow * charh;
    // The current-row highlight is shown only when nothing is selected.
    const bool current = row == model.CursorRow() && !selection;
    painter.fillRect(gutter, y, width() - gutter, charh, current ? colour(10) : colour(9));
    const int firstCol = model.FirstCol();
    // Goes one cell past the last whole visible column, so a partly visible cell is still drawn.
    const int lastCol = firstCol + (width() - gutter) / charw + 1;
    // Runs of characters drawn alike.
    for (int col = firstCol; col < std::min(lastCol, static_cast<int>(line.chars.size()));) {
      // A cell's look is its background plus its colour kind, with -1 for selected cells.
      // Background priority is selection, then bracket match, then search hit. Neighbouring cells
      // with equal looks form one run.
      const auto look = [&](int c) {
        const RChar& ch = line.chars[static_cast<std::size_t>(c)];
        const bool selected =
            selection && std::pair{row, c} >= selStart && std::pair{row, c} < selEnd;
        QColor back;
        if (selected) {
          back = colour(11);
        } else if (m_editor.m_match.atBracket &&
                   ((m_editor.m_match.row == row && m_editor.m_match.col == c) ||
                    (m_editor.m_match.partner && *m_editor.m_match.partner == std::pair{row, c}))) {
          // The bracket under the cursor is cyan, together with its partner, when a partner was
          // found; it is red alone when there is none.
          back = m_editor.m_match.partner ? QColor(Qt::cyan) : QColor(Qt::red);
        } else if (ch.search) {
          back = QColor(Qt::yellow);
        }
        const int kind = colouring ? ch.kind : kNormalText;
        return std::tuple{back, selected ? -1 : kind};
      };
      const auto first = look(col);
      int end = col + 1;
      // Example: a two-letter keyword followed by a space gives a run of 2, then a run of 1.
      while (end < std::min(lastCol, static_cast<int>(line.chars.size())) && look(end) == first) {
        ++end;
      }
      const auto& [back, kind] = first;
      const int x = gutter + (col - firstCol) * charw;
      // An invalid colour means the cell has no background of its own, so the row fill shows.
      if (back.isValid()) {
        painter.fillRect(x, y, (end - col) * charw, charh, back);
      }
      // Face 0 is plain, 1 is bold for keywords when the preference asks, and 2 is italic for
      // comments. The face indexes m_rawFonts, which ApplyFont builds in the same order.
      const int face = kind == kKeywordText && prefs.CodeEditorBOLD ? 1
                       : kind == kCommentText                       ? 2
                                                                    : 0;
      painter.setFont(face == 1 ? bold : face == 2 ? italic : plain);
      // Selected text is drawn white over the selection colour.
      painter.setPen(kind < 0 ? QColor(Qt::white) : colour(kind));
      // ASCII is put as glyphs at exact cell positions (the font's own advance is fractional, so
      // a run drawn as text drifts off the cells); other characters one by one, as a substitute
      // font draws them.
      const QString run = line.theline.mid(col, end - col);
      const QRawFont& raw = m_editor.m_rawFonts[static_cast<std::size_t>(face)];
      if (raw.isValid() &&
          std::all_of(run.cbegin(), run.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        QGlyphRun glyphs;
        glyphs.setRawFont(raw);
        glyphs.setGlyphIndexes(raw.glyphIndexesForString(run));
        QList<QPointF> positions;
        positions.reserve(run.size());
        for (int c = 0; c < run.size(); ++c) {
          // Each glyph is placed at a whole multiple of charw from the run's start.
          positions.push_back(QPointF(c * charw, 0));
        }
        glyphs.setPositions(positions);
        painter.drawGlyphRun(QPointF(x, y + ascent), glyphs);
      } else {
        for (int c = 0; c < run.size(); ++c) {
          painter.drawText(x + c * charw, y + ascent, QString(run[c]));
        }
      }
      col = end;
    }
    // A selection reaching past the end of the row.
    if (selection && row >= selStart.first && row < selEnd.first) {
      const int from = std::max(static_cast<int>(line.chars.size()), firstCol);
      painter.fillRect(gutter + (from - firstCol) * charw, y, charw, charh, colour(11));
    }
    if (prefs.ShowLineNumbers) {
      const bool error = errorRow && *errorRow == row;
      // The gutter turns red on the model's error row.
      painter.fillRect(0, y, gutter, charh, error ? QColor(Qt::red) : QColor(232, 232, 232));
      if (line.changed) {
        // A 3-pixel strip at the gutter's right edge marks rows whose line is flagged as changed.
        painter.fillRect(gutter - 4, y, 3, charh, QColor(128, 0, 0));
      }
      const bool cursorRow = row == model.CursorRow();
      painter.setFont(cursorRow ? bold : plain);
      painter.setPen(cursorRow ? QColor(60, 80, 120) : QColor(128, 144, 176));
      // Numbers are right-aligned in four of the five gutter cells; the cursor row's number is
      // bold.
      painter.drawText(QRect(0, y, 4 * charw, charh), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(row + 1));
    }
  }
  if (prefs.ShowLineNumbers) {
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(gutter - 1, 0, gutter - 1, height());
  }
  // The cursor, blinking while the editor has the focus and nothing is selected.
  const bool focused =
      hasFocus() || (m_editor.m_completion != nullptr && m_editor.m_completion->isVisible());
  if (focused && !selection && m_editor.m_cursVisible) {
    const int x = gutter + (model.CursorCol() - model.FirstCol()) * charw;
    const int y = (model.CursorRow() - model.FirstRow()) * charh;
    // A cursor scrolled left of the text area is not drawn.
    if (x >= gutter) {
      // XOR keeps the character under the cursor readable. The cursor is a 2-pixel bar in insert
      // mode and a full cell in overwrite mode.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.fillRect(x, y, model.Overwrite() ? charw : 2, charh, Qt::white);
    }
  }
}

void TEditorView::keyPressEvent(QKeyEvent* event) {
  CEditorModel& model = m_editor.m_model;
  const Qt::KeyboardModifiers mods = event->modifiers();
  RKeyState state{mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                  mods.testFlag(Qt::AltModifier)};
  // Backtab arrives as its own key and is turned into Shift+Tab for the model.
  if (event->key() == Qt::Key_Backtab) {
    state.shift = true;
  }
  RCompletionFlags& flags = CompletionFlags();
  const int key = event->key();
  // Space arms automatic completion, and Ctrl+Space also forces it. Forcing lasts until Escape or
  // until an entry is accepted with Enter.
  if (key == Qt::Key_Space) {
    flags.armed = true;
    flags.forced = flags.forced || state.ctrl;
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
             key == Qt::Key_Insert || key == Qt::Key_Delete || key == Qt::Key_Return ||
             key == Qt::Key_Enter) {
    // Editing keys arm the list again after an acceptance with Enter disarmed it.
    flags.armed = true;
  } else if (key == Qt::Key_Escape) {
    flags.armed = false;
    flags.forced = false;
  }
  std::optional<EKey> command = KeyOf(key);
  // A line feed from a key the keyboard map does not name Return still ends the line.
  if (!command &&
      (event->text() == QStringLiteral("\n") || event->text() == QStringLiteral("\r"))) {
    command = EKey::Enter;
  }
  // Ctrl letters become commands only without Alt, since Ctrl with Alt may be AltGr typing a
  // character.
  if (!command && state.ctrl && !state.alt) {
    command = CtrlKeyOf(key);
  }
  if (command) {
    model.HandleKeyDown(*command, state);
  } else if (key == Qt::Key_Space && state.ctrl && !state.alt) {
    model.HandleKeyPress(QChar(u' '), state);
  } else if (!event->text().isEmpty() && event->text().front().unicode() >= 32 &&
             !(state.ctrl && !state.alt)) {
    for (const QChar c : event->text()) {
      model.HandleKeyPress(c, state);
    }
  } else {
    // Other keys with Ctrl (Ctrl+F...) belong to the window around; Ctrl with Alt may be AltGr,
    // whose characters type.
    QWidget::keyPressEvent(event);
    return;
  }
  m_editor.Refresh();
}

void TEditorView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  CEditorModel& model = m_editor.m_model;
  const auto [row, col] = CellAt(event->position());
  // Shift+click extends the selection from the anchor.
  if (event->modifiers().testFlag(Qt::ShiftModifier)) {
    model.PlaceCursor(row, col, true);
    m_mouse = EMouse::Selecting;
  } else if (model.InSelection(row, col)) {
    m_mouse = EMouse::MaybeDrag;
    m_copyDrag = event->modifiers().testFlag(Qt::ControlModifier);
  } else {
    model.PlaceCursor(row, col, false);
    m_mouse = EMouse::Selecting;
  }
  m_editor.Refresh();
}

void TEditorView::mouseMoveEvent(QMouseEvent* event) {
  CEditorModel& model = m_editor.m_model;
  const auto [row, col] = CellAt(event->position());
  switch (m_mouse) {
    case EMouse::Selecting:
      model.PlaceCursor(row, col, true);
      break;
    case EMouse::MaybeDrag:
      // Moves that stay inside the selection do not start the drag.
      if (model.InSelection(row, col)) {
        return;
      }
      // One undo step for the whole drag; with Ctrl a copy is put down and moves on.
      model.BeginTextDrag();
      model.DragSelectionTo(row, col, m_copyDrag);
      m_mouse = EMouse::Dragging;
      break;
    case EMouse::Dragging:
      // Later moves never copy again; they carry the dragged text on.
      model.DragSelectionTo(row, col, false);
      break;
    case EMouse::None:
      return;
  }
  m_editor.Refresh();
}

void TEditorView::mouseReleaseEvent(QMouseEvent* event) {
  // Pressed inside the selection and released without dragging acts as a plain click: it places
  // the cursor and drops the selection.
  if (m_mouse == EMouse::MaybeDrag) {
    const auto [row, col] = CellAt(event->position());
    m_editor.m_model.PlaceCursor(row, col, false);
    m_editor.Refresh();
  }
  m_mouse = EMouse::None;
}

void TEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  const auto [row, col] = CellAt(event->position());
  // A double-click in the gutter selects the whole row; in the text it selects the word.
  if (event->position().x() < m_editor.GutterWidth()) {
    m_editor.m_model.SelectRow(row);
  } else {
    m_editor.m_model.SelectWordAt(row, col);
  }
  m_mouse = EMouse::None;
  m_editor.Refresh();
}

void TEditorView::wheelEvent(QWheelEvent* event) {
  CEditorModel& model = m_editor.m_model;
  const bool up = event->angleDelta().y() > 0;
  if (event->modifiers().testFlag(Qt::ControlModifier)) {
    // Ctrl+wheel moves the cursor like Up or Down, keeping Shift so that it can extend the
    // selection.
    model.HandleKeyDown(up ? EKey::Up : EKey::Down,
                        {event->modifiers().testFlag(Qt::ShiftModifier), false, false});
  } else {
    // A plain wheel scrolls the view without moving the cursor.
    model.ScrollTo(model.FirstRow() + (up ? -kWheelRows : kWheelRows), model.FirstCol());
  }
  m_editor.Refresh();
}

TEditor::TEditor(platform::Preferences& prefs, const model::CProject* project, bool code,
                 QWidget* parent)
    : QWidget(parent),
      m_prefs(prefs),
      m_project(project),
      m_names(project != nullptr && code ? std::make_unique<CProjectNames>(*project) : nullptr),
      m_clipboard(std::make_unique<TSystemClipboard>()),
      m_model(prefs) {
  // The model gets raw pointers; the names and the clipboard stay owned by this editor's unique
  // pointers.
  m_model.SetNames(m_names.get());
  m_model.SetHost(this);
  // A new editor may open the completion list on its own again.
  CompletionFlags().armed = true;
  m_model.SetClipboard(m_clipboard.get());

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  m_view = new TEditorView(*this);
  m_vertical = new QScrollBar(Qt::Vertical, this);
  m_horizontal = new QScrollBar(Qt::Horizontal, this);
  m_errorBar = new QPushButton(this);
  m_errorBar->setFlat(true);
  m_errorBar->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(m_view, 0, 0);
  grid->addWidget(m_vertical, 0, 1);
  grid->addWidget(m_horizontal, 1, 0);
  // The error button spans both columns under the horizontal bar, and the status row sits below
  // it.
  grid->addWidget(m_errorBar, 2, 0, 1, 2);
  auto* status = new QHBoxLayout();
  status->setContentsMargins(2, 1, 2, 1);
  for (std::size_t i = 0; i < m_status.size(); ++i) {
    m_status[i] = new QLabel(this);
    m_status[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Only the last label stretches and takes the remaining width.
    status->addWidget(m_status[i], i + 1 == m_status.size() ? 1 : 0);
  }
  // Panel 4 shows the argument help, with the current argument in bold.
  m_status[4]->setTextFormat(Qt::RichText);
  grid->addLayout(status, 3, 0, 1, 2);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(0, 1);

  // Clicking the error text moves the cursor to the error and gives the focus back to the text.
  connect(m_errorBar, &QPushButton::clicked, this, [this] {
    m_model.GoToError();
    m_view->setFocus();
    Refresh();
  });
  connect(m_vertical, &QScrollBar::valueChanged, this, [this](int value) {
    // m_scrollUpdating is set while Refresh moves the bars, so those changes do not scroll the
    // model again.
    if (!m_scrollUpdating) {
      m_model.ScrollTo(value, m_model.FirstCol());
      m_view->update();
    }
  });
  connect(m_horizontal, &QScrollBar::valueChanged, this, [this](int value) {
    if (!m_scrollUpdating) {
      m_model.ScrollTo(m_model.FirstRow(), value);
      m_view->update();
    }
  });

  m_blink = new QTimer(this);
  // The first timeout comes after kFirstBlinkMs, as Refresh starts it; from then on the interval
  // is kBlinkMs.
  connect(m_blink, &QTimer::timeout, this, [this] {
    m_cursVisible = !m_cursVisible;
    m_blink->setInterval(kBlinkMs);
    m_view->update();
  });
  m_complTimer1 = new QTimer(this);
  m_complTimer1->setInterval(kComplTickMs);
  // Each tick hides a visible list once the view has lost the focus. It also hides the list when
  // it is not forced and automatic completion is off or disarmed.
  connect(m_complTimer1, &QTimer::timeout, this, [this] {
    if (m_completion == nullptr || !m_completion->isVisible()) {
      return;
    }
    const RCompletionFlags& flags = CompletionFlags();
    if (!m_view->hasFocus() || (!flags.forced && (!m_prefs.AutoCompletion || !flags.armed))) {
      CompletionHide();
    }
  });
  m_complTimer1->start();
  m_complTimer2 = new QTimer(this);
  m_complTimer2->setSingleShot(true);
  // Each Refresh restarts this timer, so the list updates only once changes pause for ComplDelay
  // milliseconds.
  connect(m_complTimer2, &QTimer::timeout, this, [this] {
    if (!m_view->hasFocus()) {
      CompletionHide();
    } else if (CompletionFlags().armed) {
      UpdateCompletion(false);
    }
  });

  // Must come after the widgets and timers exist: ApplyFont calls ViewResized, whose Refresh uses
  // the status labels, the bars and both restarting timers.
  BuildMenu();
  ShowErrorColour();
  ApplyFont();
  // Focus given to the editor goes on to the view.
  setFocusProxy(m_view);
  Refresh();
}

TEditor::~TEditor() {
  // The list lives in the window around, which may outlive the editor.
  delete m_completion;
}

void TEditor::ShowErrorColour() {
  // Red that reads on the window's colour, light or dark.
  const bool dark = palette().color(QPalette::Window).lightness() < 128;
  m_errorBar->setStyleSheet(dark ? QStringLiteral("text-align: left; color: #ff7070;")
                                 : QStringLiteral("text-align: left; color: #b00000;"));
}

void TEditor::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Picks the error colour again when the palette changes.
  if (event->type() == QEvent::PaletteChange) {
    ShowErrorColour();
  }
}

QWidget* TEditor::View() const {
  return m_view;
}

void TEditor::SetTheText(const QString& text) {
  m_model.SetTheText(text);
  Refresh();
}

void TEditor::ApplyFont() {
  // The monospace hints ask for a fixed-pitch face; the cell width is then taken from the advance
  // of "W".
  m_font = QFont(model::MatchedFontFamily(m_prefs.FontName), m_prefs.FontSize);
  m_font.setStyleHint(QFont::Monospace);
  m_font.setFixedPitch(true);
  QFont bold = m_font;
  bold.setBold(true);
  QFont italic = m_font;
  italic.setItalic(true);
  // The order plain, bold, italic matches the face index that paintEvent uses.
  m_rawFonts = {QRawFont::fromFont(m_font), QRawFont::fromFont(bold), QRawFont::fromFont(italic)};
  const QFontMetrics metrics(m_font);
  // Cell sizes never fall below 1, because they are divisors in ViewResized, CellAt and the scroll
  // arithmetic.
  m_charw = std::max(metrics.horizontalAdvance(u'W'), 1);
  m_charh = std::max(metrics.height(), 1);
  ViewResized();
}

void TEditor::ViewResized() {
  // Example: a view of 400 by 300 pixels with charw 8, charh 16 and a 40-pixel gutter gives 300/16
  // = 18 rows and 360/8 = 45 columns.
  m_model.SetViewSize(m_view->height() / m_charh, (m_view->width() - GutterWidth()) / m_charw);
  Refresh();
}

int TEditor::GutterWidth() const {
  // Five cells wide when line numbers are on, zero otherwise.
  return m_prefs.ShowLineNumbers ? kGutterCells * m_charw : 0;
}

void TEditor::Refresh() {
  // Restarted on every refresh, waiting at least 1 ms even when ComplDelay is zero.
  m_complTimer2->start(std::max(m_prefs.ComplDelay, 1));
  // The model's check runs before its error text and error row are read.
  m_model.CheckNow();
  m_errorBar->setText(m_model.ErrorText());
  m_errorBar->setEnabled(m_model.ErrorRow().has_value());
  m_match = m_model.MatchBracket();
  const RArgumentHelp help = ArgumentHelp(m_model);
  m_status[0]->setText(m_model.PositionText());
  m_status[1]->setText(m_model.ModeText());
  m_status[2]->setText(m_model.ModifiedText());
  m_status[3]->setText(m_model.FontText());
  m_status[4]->setText(Escaped(help.before) + QStringLiteral("<b>") + Escaped(help.current) +
                       QStringLiteral("</b>") + Escaped(help.after));
  m_scrollUpdating = true;
  // The vertical range lets any line be the first row; the horizontal range is a fixed 0 to 1000
  // columns.
  m_vertical->setRange(0, m_model.LineCount() - 1);
  m_vertical->setPageStep(m_model.VisibleRows());
  m_vertical->setValue(m_model.FirstRow());
  m_horizontal->setRange(0, 1000);
  m_horizontal->setPageStep(m_model.VisibleCols());
  m_horizontal->setValue(m_model.FirstCol());
  m_scrollUpdating = false;
  // The cursor is shown solid after every change and starts blinking again after kFirstBlinkMs.
  m_cursVisible = true;
  m_blink->start(kFirstBlinkMs);
  m_view->update();
}

QString TEditor::StatusText(int panel) const {
  return m_status[static_cast<std::size_t>(panel)]->text();
}

void TEditor::TextChanged() {
  emit TextEdited();
}

void TEditor::ViewChanged() {
  ApplyFont();
}

QPoint TEditor::CellPoint(int row, int col) const {
  // This is the bottom-left corner of the cell, one row down, mapped to window coordinates so that
  // the list opens under the word.
  const QPoint inView((col - m_model.FirstCol()) * m_charw + GutterWidth(),
                      (row - m_model.FirstRow() + 1) * m_charh);
  return m_view->mapTo(window(), inView);
}

bool TEditor::CompletionShown() const {
  return m_completion != nullptr && m_completion->isVisible();
}

// These dereference m_completion and need the list to have been created.
void TEditor::CompletionUp() {
  m_completion->Completion_Up();
}

void TEditor::CompletionDown() {
  m_completion->Completion_Down();
}

void TEditor::CompletionAccept() {
  // Accepted with Enter: the list stays away until an arming key.
  RCompletionFlags& flags = CompletionFlags();
  flags.armed = false;
  flags.forced = false;
  AcceptCompletion();
}

void TEditor::AcceptCompletion() {
  // The chosen name is read before the list is hidden; an empty name replaces nothing.
  const QString name = m_completion->Completion_Get();
  m_completion->Completion_Hide();
  if (!name.isEmpty()) {
    ReplaceCompletion(m_model, name);
  }
  Refresh();
}

void TEditor::CompletionHide() {
  if (m_completion != nullptr) {
    m_completion->Completion_Hide();
  }
}

void TEditor::UpdateCompletion(bool forced) {
  // Without a project there is nothing to list.
  if (m_project == nullptr) {
    return;
  }
  if (forced) {
    CompletionFlags().forced = true;
  }
  // The word under the cursor decides whether to show the list, hide it or leave it as it is.
  const RCompletionWord word = CompletionWordAt(m_model, CompletionShown(), forced);
  switch (word.action) {
    case RCompletionWord::EAction::Nothing:
      return;
    case RCompletionWord::EAction::Hide:
      CompletionHide();
      return;
    case RCompletionWord::EAction::Show:
      break;
  }
  if (m_completion == nullptr) {
    // Created on first need, parented to the window, and reused by later calls.
    m_completion = new TCompletionForm(window());
    m_completion->setFont(QFont(QStringLiteral("Tahoma"), 8));
    // A click takes the entry and leaves the flags as they are.
    connect(m_completion, &TCompletionForm::Accepted, this, [this] {
      AcceptCompletion();
      m_view->setFocus();
    });
  }
  // Opens under the word's start column rather than under the cursor.
  m_completion->Completion_Show(word.word, CellPoint(m_model.CursorRow(), word.startCol),
                                *m_project);
}

void TEditor::ShowSnippetMenu() {
  if (!m_prefs.Snippets || !HasSnippets()) {
    return;
  }
  // Scrolls first so that the menu opens at the cursor's visible cell.
  m_model.ScrollToCursor();
  Refresh();
  QMenu menu(this);
  const std::vector<RSnippet>& snippets = Snippets();
  for (std::size_t i = 0; i < snippets.size(); ++i) {
    QAction* item = menu.addAction(SnippetCaption(snippets[i]));
    // Each item keeps its snippet index for InsertSnippet.
    item->setData(static_cast<int>(i));
  }
  const QPoint at((m_model.CursorCol() - m_model.FirstCol()) * m_charw + GutterWidth(),
                  (m_model.CursorRow() - m_model.FirstRow() + 1) * m_charh);
  // exec blocks until the menu closes and returns null when nothing was chosen.
  if (QAction* chosen = menu.exec(m_view->mapToGlobal(at))) {
    InsertSnippet(m_model, chosen->data().toInt());
    Refresh();
  }
}

std::optional<QString> TEditor::NameAtCursor() const {
  const RLine& line = m_model.Lines()[static_cast<std::size_t>(m_model.CursorRow())];
  const int col = m_model.CursorCol();
  // A cursor after the line's end has no name under it.
  if (col >= static_cast<int>(line.chars.size())) {
    return std::nullopt;
  }
  const std::int32_t kind = line.chars[static_cast<std::size_t>(col)].kind;
  // Only characters coloured as script or resource names lead to a resource.
  if (kind != kScriptText && kind != kResourceText) {
    return std::nullopt;
  }
  const int start = WordStart(line.theline, col);
  // Returns the word around the cursor column, from WordStart to WordEnd.
  return line.theline.mid(start, WordEnd(line.theline, col) - start);
}

void TEditor::ShowResource() {
  if (const std::optional<QString> name = NameAtCursor()) {
    emit ResourceRequested(*name);
  }
}

void TEditor::BuildMenu() {
  m_menu = new QMenu(this);
  // Each item gets an object name that UpdateMenu finds it by, and every command is followed by a
  // Refresh.
  const auto item = [this](const char* name, const QString& caption, const QString& keys,
                           const std::function<void()>& run) {
    QAction* action = m_menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(QKeySequence(keys));
    // The keys themselves reach the editor as keys; the menu only shows them.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, run] {
      run();
      Refresh();
    });
    return action;
  };
  // The commands capture the model by reference.
  CEditorModel& m = m_model;
  item("Undo", QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"), [&m] { m.Undo(); });
  item("Redo", QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z"), [&m] { m.Redo(); });
  m_menu->addSeparator();
  item("Cut", QStringLiteral("Cut"), QStringLiteral("Ctrl+X"), [&m] { m.ClipboardCut(); });
  item("Copy", QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), [&m] { m.ClipboardCopy(); });
  item("Paste", QStringLiteral("Paste"), QStringLiteral("Ctrl+V"), [&m] { m.ClipboardPaste(); });
  item("Delete", QStringLiteral("Delete"), QStringLiteral("Ctrl+D"),
       [&m] { m.DeleteSelectionCommand(); });
  item("SelectAll", QStringLiteral("Select All"), QStringLiteral("Ctrl+A"),
       [&m] { m.SelectAll(); });
  m_menu->addSeparator();
  item("Indent", QStringLiteral("Indent Selected Lines"), QStringLiteral("Ctrl+I"),
       [&m] { m.IndentSelection(); });
  item("Unindent", QStringLiteral("Unindent Selected Lines"), QStringLiteral("Ctrl+Shift+I"),
       [&m] { m.UnindentSelection(); });
  m_menu->addSeparator()->setObjectName(QStringLiteral("SnippetsSeparator"));
  item("Snippets", QStringLiteral("Code Snippets"), QStringLiteral("F2"),
       [this] { ShowSnippetMenu(); });
  m_menu->addSeparator();
  // The font-size and view toggles go through the model's own key handling, as if F7 to F10 were
  // pressed.
  item("Smaller", QStringLiteral("Decrease Font Size"), QStringLiteral("F7"),
       [&m] { m.HandleKeyDown(EKey::F7, {}); });
  item("Larger", QStringLiteral("Increase Font Size"), QStringLiteral("F8"),
       [&m] { m.HandleKeyDown(EKey::F8, {}); });
  m_menu->addSeparator();
  item("LineNumbers", QStringLiteral("Show Line Numbers"), QStringLiteral("F9"), [&m] {
    m.HandleKeyDown(EKey::F9, {});
  })->setCheckable(true);
  item("Colors", QStringLiteral("Use Color Coding"), QStringLiteral("F10"), [&m] {
    m.HandleKeyDown(EKey::F10, {});
  })->setCheckable(true);
  item("Completion", QStringLiteral("Show Completion Options"), QStringLiteral("F11"),
       [this] { UpdateCompletion(true); });
  m_menu->addSeparator()->setObjectName(QStringLiteral("ResourceSeparator"));
  item("Resource", QStringLiteral("Show Resource..."), QStringLiteral("F12"),
       [this] { ShowResource(); });
}

void TEditor::UpdateMenu() {
  const auto find = [this](const char* name) {
    return m_menu->findChild<QAction*>(QLatin1String(name));
  };
  find("Undo")->setEnabled(m_model.CanUndo());
  find("Redo")->setEnabled(m_model.CanRedo());
  find("Cut")->setEnabled(m_model.ClipboardCanCut());
  // Copy and Delete are enabled on the same test as Cut.
  find("Copy")->setEnabled(m_model.ClipboardCanCut());
  find("Delete")->setEnabled(m_model.ClipboardCanCut());
  find("Paste")->setEnabled(m_model.ClipboardCanPaste());
  const bool snippets = m_prefs.Snippets && HasSnippets();
  find("Snippets")->setVisible(snippets);
  find("SnippetsSeparator")->setVisible(snippets);
  find("LineNumbers")->setChecked(m_prefs.ShowLineNumbers);
  // The colouring toggle appears only for code.
  find("Colors")->setVisible(m_model.IsCode());
  find("Colors")->setChecked(m_prefs.ColorCode);
  // Show Resource appears, with its separator, only when a name is under the cursor.
  const bool resource = NameAtCursor().has_value();
  find("Resource")->setVisible(resource);
  find("ResourceSeparator")->setVisible(resource);
}

void TEditor::Print(const QString& name) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // Printing happens only when the dialog is accepted.
  if (dialog.exec() == QDialog::Accepted) {
    PrintTo(printer, name);
  }
}

void TEditor::PrintTo(QPrinter& printer, const QString& name) const {
  printer.setDocName(QStringLiteral("Vorzel Code"));
  QPainter painter(&printer);
  // An inactive painter means printing could not begin, so nothing is drawn.
  if (!painter.isActive()) {
    return;
  }
  QFont font = m_font;
  painter.setFont(font);
  // Metrics are taken for the printer device, so sizes are in printer pixels.
  const QFontMetrics metrics(font, &printer);
  const int charw = std::max(metrics.horizontalAdvance(u'W'), 1);
  // Lines get 10% extra spacing.
  const int lineHeight = static_cast<int>(std::lround(1.1 * metrics.height()));
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int pageWidth = page.width();
  const int margin = pageWidth / 20;
  // At least one line on every page, however large the font.
  const int perPage = std::max((page.height() - margin) / lineHeight - 2, 1);
  const int count = m_model.LineCount();
  // Rounds up, so 56 lines at 55 per page make 2 pages.
  const int pages = (count + perPage - 1) / perPage;
  const QString stamp =
      QLocale().toString(QDateTime::currentDateTime().date(), QLocale::ShortFormat) +
      QLatin1Char(' ') +
      QLocale().toString(QDateTime::currentDateTime().time(), QLocale::LongFormat);
  const bool numbers = m_prefs.ShowLineNumbers;
  const bool colouring = m_model.IsCode() && m_prefs.ColorCode;
  for (int p = 0; p < pages; ++p) {
    if (p > 0) {
      printer.newPage();
    }
    // The gap around the stamp is the width in cells minus the name, the stamp and 14 more cells,
    // halved, and at least one space.
    const int blanks = std::max(((pageWidth - margin) / charw - static_cast<int>(name.size()) -
                                 static_cast<int>(stamp.size()) - 14) /
                                    2,
                                1);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(margin, margin + metrics.ascent(),
                     name + QString(blanks, u' ') + stamp + QString(blanks, u' ') +
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
    for (int i = 0; i < perPage && p * perPage + i < count; ++i) {
      const int row = p * perPage + i;
      // Text starts two line heights below the margin, under the header.
      const int y = margin + (i + 2) * lineHeight + metrics.ascent();
      int x = margin;
      if (numbers) {
        painter.setPen(Qt::black);
        painter.setFont(font);
        // The line number is right-aligned in four characters, followed by a rule at 4.5 cells;
        // text starts at 5 cells.
        painter.drawText(x, y, QStringLiteral("%1").arg(row + 1, 4));
        const int rule = margin + static_cast<int>(4.5 * charw);
        painter.drawLine(rule, y - metrics.ascent(), rule, y - metrics.ascent() + lineHeight);
        x += 5 * charw;
      }
      const RLine& line = m_model.Lines()[static_cast<std::size_t>(row)];
      // Characters are drawn one by one at cell positions, each with its own font and colour;
      // selection, search and bracket highlights are not printed.
      for (std::size_t c = 0; c < line.chars.size(); ++c) {
        const std::int32_t kind = colouring ? line.chars[c].kind : kNormalText;
        QFont look = font;
        look.setBold(kind == kKeywordText && m_prefs.CodeEditorBOLD);
        look.setItalic(kind == kCommentText);
        painter.setFont(look);
        painter.setPen(m_prefs.CodeColor[static_cast<std::size_t>(kind)].ToQColor());
        painter.drawText(x + static_cast<int>(c) * charw, y, QString(QChar(line.chars[c].ch)));
      }
    }
  }
}

}  // namespace script
