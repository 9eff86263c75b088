/*
 * Shows the actions of one event as a list widget and turns clicks, menus and drags into calls on
 * the CActionList it was given. That list holds the event, the current line and the selection;
 * Refill rebuilds every item from it, and SelectionToList copies the widget's selection back,
 * skipped while Refill runs. A command that alters the actions calls AfterChange, which refills
 * and emits Changed. Dragging a line between views goes through one record of the last left press
 * shared by every view, and a drop checks that record before DropLine moves or copies the line.
 */
#include "behaviour/ui/Action_List.h"

#include "platform/ui/Platform_Widgets.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Action_Text.h"
#include "behaviour/ui/Action_Form.h"
#include "behaviour/ui/Action_Palette.h"
#include "platform/Platform_Preferences.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace behaviour {

namespace {

// Item data the delegate reads: the indentation in pixels, then bold and italic.
constexpr int kIndentRole = Qt::UserRole;
constexpr int kBoldRole = Qt::UserRole + 1;
constexpr int kItalicRole = Qt::UserRole + 2;
constexpr int kPictureLeft = 2;
constexpr int kPictureTop = 1;
// Text starts this many pixels right of the indentation, leaving room for the picture.
constexpr int kTextLeft = 30;
// Least row height; sizeHint makes rows taller for taller fonts.
constexpr int kRowHeight = 26;
constexpr int kHintBelow = 24;
// How long a hint stays, in milliseconds, as given to showText.
constexpr int kHintTime = 100000;
// The payload of a line drag is only a mark; the line itself is found through LineDrag.
const QString kLineMimeType = QStringLiteral("application/x-vorzel-action-line");

// Where the last left-button press in any action list happened: the dragged line.
struct RLineDrag {
  // Becomes null when the pressed view is destroyed, which Accepts checks before using it.
  QPointer<TActionListView> view;
  // The event shown at the press; Accepts compares it with the source view's event now, so a line
  // is not taken from an event that view has since left.
  CEvent* event = nullptr;
  int index = -1;
  // Whether Alt was held at the press; it is passed on to DropLine.
  bool alt = false;
};

// Each left press in any view overwrites this, so only the latest press can be dropped.
RLineDrag& LineDrag() {
  static RLineDrag drag;
  return drag;
}

// Process id and view kind, for example "4120:1"; a drop compares it with its own mark, so a line
// from another running program or from a list of another kind is refused.
QByteArray LineMark(TActionListView::EKind kind) {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(static_cast<int>(kind));
}

// Draws a line as the lists show actions: the picture at its indentation, the text beside it.
class TActionDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style draws background and selection with text and icon removed; then the picture is drawn
  // at the indentation and the text at indentation + 30, in the highlight colour when selected.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    base.icon = QIcon();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const int indent = index.data(kIndentRole).toInt();
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!picture.isNull()) {
      painter->drawPixmap(option.rect.left() + indent + kPictureLeft,
                          option.rect.top() + kPictureTop, picture);
    }
    QFont font = option.font;
    font.setBold(index.data(kBoldRole).toBool());
    font.setItalic(index.data(kItalicRole).toBool());
    painter->save();
    painter->setFont(font);
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.adjusted(indent + kTextLeft, 0, 0, 0),
                      Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  // Width is indentation + 30 + text width + 4, measured in the bold font when bold; height is at
  // least 26.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QFont font = option.font;
    font.setBold(index.data(kBoldRole).toBool());
    const QFontMetrics metrics(font);
    return {index.data(kIndentRole).toInt() + kTextLeft +
                metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4,
            std::max(kRowHeight, metrics.height() + 4)};
  }
};

}  // namespace

// Only drops come through the base class; drags out are started by mouseMoveEvent.
TActionListView::TActionListView(model::CProject& project, CActionList& list, EKind kind,
                                 QWidget* parent)
    : QListWidget(parent), m_project(project), m_list(list), m_kind(kind) {
  setObjectName(QStringLiteral("ActionList"));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setItemDelegate(new TActionDelegate(this));
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setUniformItemSizes(false);
  connect(this, &QListWidget::itemSelectionChanged, this, &TActionListView::SelectionToList);
  Refill();
}

void TActionListView::Refill() {
  // clear and setSelected fire itemSelectionChanged; m_filling keeps SelectionToList from writing
  // a half-built selection back to the list.
  m_filling = true;
  clear();
  if (const CEvent* event = m_list.Event()) {
    const std::vector<int> indents = ActionIndents(*event);
    for (std::size_t i = 0; i < event->e_actions.size(); ++i) {
      const CAction& action = event->e_actions[i];
      const RActionText text = ActionListText(m_project, action);
      auto* item =
          new QListWidgetItem(QString(text.text).replace(QLatin1Char('\r'), QLatin1Char(' ')));
      item->setData(kIndentRole, indents[i]);
      item->setData(kBoldRole, text.bold);
      item->setData(kItalicRole, text.italic);
      if (const CActionDefinition* definition = action.GetDefinition()) {
        item->setData(Qt::DecorationRole, QPixmap::fromImage(definition->s_image));
      }
      addItem(item);
    }
  }
  // Selected lines the widget does not have are skipped, since item returns null for them.
  for (const int line : m_list.Selected()) {
    if (QListWidgetItem* selected = item(line)) {
      selected->setSelected(true);
    }
  }
  if (m_list.Current() >= 0) {
    // NoUpdate moves the current row without disturbing the selection just restored.
    setCurrentRow(m_list.Current(), QItemSelectionModel::NoUpdate);
  }
  m_filling = false;
}

void TActionListView::SelectionToList() {
  if (m_filling) {
    return;
  }
  m_list.SetCurrent(currentRow());
  for (int i = 0; i < count(); ++i) {
    m_list.SetSelected(i, item(i)->isSelected());
  }
}

void TActionListView::AfterChange() {
  Refill();
  emit Changed();
}

// Nothing is redrawn or signalled unless the edit reports acceptance.
void TActionListView::EditValues() {
  if (m_list.EditCurrent([this](CAction& a) { return EditAction(m_project, a, window()); })) {
    AfterChange();
  }
}

void TActionListView::CutLines() {
  m_list.Cut();
  AfterChange();
}

void TActionListView::CopyLines() {
  m_list.Copy();
}

void TActionListView::PasteLines() {
  m_list.Paste();
  AfterChange();
}

void TActionListView::DeleteLines() {
  m_list.Delete();
  AfterChange();
}

void TActionListView::SelectAllLines() {
  // Selecting does not alter the actions, so only Refill runs and Changed is not emitted.
  m_list.SelectAll();
  Refill();
}

void TActionListView::ClearLines() {
  m_list.Clear();
  AfterChange();
}

void TActionListView::AddFromPalette(int libid, int actid) {
  // AfterChange runs whether or not the dialog for the new action was accepted.
  m_list.AddAction(libid, actid, [this](CAction& a) { return EditAction(m_project, a, window()); });
  AfterChange();
}

void TActionListView::mousePressEvent(QMouseEvent* event) {
  // Records this view, its event and the line under the mouse, or -1 over empty space, for a drag
  // that may follow.
  if (event->button() == Qt::LeftButton) {
    const QModelIndex under = indexAt(event->position().toPoint());
    RLineDrag& drag = LineDrag();
    drag.view = this;
    drag.event = m_list.Event();
    drag.index = under.isValid() ? under.row() : -1;
    drag.alt = (event->modifiers() & Qt::AltModifier) != 0;
    m_pressAt = event->position().toPoint();
  }
  QListWidget::mousePressEvent(event);
}

void TActionListView::mouseMoveEvent(QMouseEvent* event) {
  const RLineDrag& drag = LineDrag();
  // A drag starts only with the left button held, from this view pressed on a line, once the mouse
  // has moved startDragDistance: a press at (10, 10) and a move to (12, 13) is 5 away.
  if ((event->buttons() & Qt::LeftButton) == 0 || drag.view != this || drag.index < 0 ||
      (event->position().toPoint() - m_pressAt).manhattanLength() <
          QApplication::startDragDistance()) {
    QListWidget::mouseMoveEvent(event);
    return;
  }
  auto* data = new QMimeData;
  data->setData(kLineMimeType, LineMark(m_kind));
  auto* dragging = new QDrag(this);
  dragging->setMimeData(data);
  // exec blocks until the drop ends; the target view does the moving.
  dragging->exec(Qt::MoveAction | Qt::CopyAction);
}

void TActionListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  // A double-click on empty space edits nothing.
  if (indexAt(event->position().toPoint()).isValid()) {
    EditValues();
  }
}

void TActionListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex under = indexAt(event->pos());
  if (under.isValid()) {
    // The line under a right click becomes current, with the second argument true when it was not
    // yet selected.
    m_list.SetCurrent(under.row(), !item(under.row())->isSelected());
    Refill();
  }
  QMenu menu;
  const bool selected = m_list.HasSelection();
  const auto add = [&](const QString& caption, bool enabled, void (TActionListView::*run)()) {
    QAction* action = menu.addAction(caption, this, run);
    action->setEnabled(enabled);
  };
  add(QStringLiteral("&Edit Values"), selected, &TActionListView::EditValues);
  menu.addSeparator();
  add(QStringLiteral("C&ut"), selected, &TActionListView::CutLines);
  add(QStringLiteral("&Copy"), selected, &TActionListView::CopyLines);
  add(QStringLiteral("&Paste"), m_list.CanPaste(), &TActionListView::PasteLines);
  add(QStringLiteral("&Delete"), selected, &TActionListView::DeleteLines);
  menu.addSeparator();
  // Select All and Clear need at least one line; Paste is enabled by CanPaste.
  add(QStringLiteral("Select &All"), count() > 0, &TActionListView::SelectAllLines);
  add(QStringLiteral("C&lear"), count() > 0, &TActionListView::ClearLines);
  menu.exec(event->globalPos());
}

// A palette action is always taken; a line only with this program's mark for the same kind, while
// its view still shows the recorded event and the index is inside it.
bool TActionListView::Accepts(const QMimeData* data) const {
  if (ActionFromMimeData(data)) {
    return true;
  }
  const RLineDrag& drag = LineDrag();
  // A line only from a list of the same kind of window, in this program, still open.
  return data != nullptr && data->data(kLineMimeType) == LineMark(m_kind) && drag.view &&
         drag.index >= 0 && drag.view->m_list.Event() == drag.event && drag.event != nullptr &&
         drag.index < drag.event->Count();
}

// A drop below a line's middle goes after it: with 26-pixel rows, row 2 spans y 52 to 77 with
// centre 64, so y 70 gives 3 and y 60 gives 2; below every line gives count(), the end.
int TActionListView::DropPosition(QPoint at) const {
  const QModelIndex under = indexAt(at);
  if (!under.isValid()) {
    return count();
  }
  const QRect line = visualRect(under);
  return under.row() + (at.y() > line.center().y() ? 1 : 0);
}

void TActionListView::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepts(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TActionListView::dragMoveEvent(QDragMoveEvent* event) {
  if (Accepts(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TActionListView::dropEvent(QDropEvent* event) {
  if (!Accepts(event->mimeData())) {
    event->ignore();
    return;
  }
  const int position = DropPosition(event->position().toPoint());
  const auto edit = [this](CAction& a) { return EditAction(m_project, a, window()); };
  // A palette action is placed and edited; otherwise the recorded line is moved or copied from its
  // event.
  if (const std::optional<std::pair<int, int>> action = ActionFromMimeData(event->mimeData())) {
    m_list.DropAction(position, action->first, action->second, edit);
  } else {
    RLineDrag& drag = LineDrag();
    TActionListView* source = drag.view;
    // The callback updates the source view as well: it marks its window changed, refills it and
    // signals Changed.
    m_list.DropLine(position, *drag.event, drag.index, drag.alt, [source] {
      // The window that lost the line has changed its object or time line too.
      source->List().MarkChanged();
      source->Refill();
      emit source->Changed();
    });
    // The recorded line is cleared, so the same press cannot be dropped twice.
    drag.index = -1;
  }
  event->acceptProposedAction();
  AfterChange();
}

// Replaces the tooltip: none when hints are off, the action's hint over a line, "Drag actions
// here" over an empty list, and none over space below the lines.
bool TActionListView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) {
    return QListWidget::viewportEvent(event);
  }
  auto* help = static_cast<QHelpEvent*>(event);
  if (!platform::Preferences::Current().ActionHints) {
    QToolTip::hideText();
    return true;
  }
  QString hint;
  const QModelIndex under = indexAt(help->pos());
  if (under.isValid() && m_list.Event() != nullptr) {
    hint = ActionHint(m_project, m_list.Event()->e_actions[static_cast<std::size_t>(under.row())]);
  } else if (count() == 0) {
    hint = QStringLiteral("Drag actions here");
  }
  if (hint.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(help->globalPos() + QPoint(0, kHintBelow),
                       platform::PlainToolTip(hint, kHintWidth), viewport(), {}, kHintTime);
  }
  return true;
}

}  // namespace behaviour
