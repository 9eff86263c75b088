/*
 * Edits one room. TRoomCanvas is a scroll area that shows whatever CRoomEditor draws and passes
 * every mouse, wheel, key and focus event on to that editor, emitting Changed afterwards.
 * TRoomForm builds the tabbed pages, the tool bar, the minimap and the status bar around one
 * shared editor. Controls made through Number and Check register filler callbacks that read the
 * room, and they write back through ChangeRoom; m_filling keeps those writes from echoing while
 * the fillers run. After any action the form calls Update, which takes the editor's change flags
 * and refreshes only the parts they name. Closing asks through m_closing whether to keep the
 * changes, and can restore the editor.
 */
#include "editors/ui/Room_Form.h"

#include "imaging/ui/Color_Swatch.h"
#include "model/Project.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_Icons.h"
#include "platform/Platform_Preferences.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace editors {

namespace {

// The wheel's angleDelta is in eighths of a degree, and a usual mouse notch is 120; smaller
// touchpad deltas are summed until they reach it.
constexpr int kWheelStep = 120;
// Milliseconds a creation-code tooltip stays up unless the pointer moves or leaves.
constexpr int kTooltipTime = 10000;
// Side of the square minimap label in pixels; the editor is asked for a picture of exactly this
// size.
constexpr int kMinimapSize = 160;

using Button = RRoomPointer::Button;

// Tool-bar pictures in the program's drawn style.
platform::Drawing CommandDrawing(ERoomCommand command) {
  // Each command maps to a lambda that draws on a painter in coordinates that fit a 16 by 16
  // square; commands without a case of their own get the plain square of the default branch.
  switch (command) {
    case ERoomCommand::Undo:
      return [](QPainter& p) {
        // Qt arc angles are in sixteenths of a degree: the arc starts at the top (90°) and sweeps
        // 250° clockwise because of the negative span, leaving the gap where the arrow head is
        // drawn.
        p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -250 * 16);
        p.drawLine(QPointF(8, 4), QPointF(5, 2));
        p.drawLine(QPointF(8, 4), QPointF(5, 7));
      };
    case ERoomCommand::Clear:
      return [](QPainter& p) {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
      };
    case ERoomCommand::Shift:
      return [](QPainter& p) {
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(14, 8), QPointF(11, 5));
        p.drawLine(QPointF(14, 8), QPointF(11, 11));
      };
    case ERoomCommand::SortByX:
    case ERoomCommand::SortByY:
      // Both sort commands share one lambda that captures `command` to pick the letter.
      return [command](QPainter& p) {
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter,
                   command == ERoomCommand::SortByX ? QStringLiteral("x") : QStringLiteral("y"));
        p.drawLine(QPointF(2, 14), QPointF(14, 14));
      };
    case ERoomCommand::LockAll:
    case ERoomCommand::UnlockAll:
      return [command](QPainter& p) {
        p.setBrush(QColor(230, 190, 60));
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(Qt::NoBrush);
        // The shackle arc is a full half circle (180°) for LockAll and only 120° for UnlockAll, so
        // the unlocked picture shows an open shackle.
        p.drawArc(QRectF(5, 2, 6, 9), 0, command == ERoomCommand::LockAll ? 180 * 16 : 120 * 16);
      };
    case ERoomCommand::Grid:
      return [](QPainter& p) {
        // The .5 offsets put one-pixel lines on pixel centres so they are drawn sharp rather than
        // smeared over two pixels.
        for (const double v : {4.5, 8.5, 12.5}) {
          p.drawLine(QPointF(v, 2), QPointF(v, 14));
          p.drawLine(QPointF(2, v), QPointF(14, v));
        }
      };
    case ERoomCommand::Isometric:
      return [](QPainter& p) {
        p.drawPolygon(QPolygonF({{8, 2}, {14, 8}, {8, 14}, {2, 8}}));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
      };
    case ERoomCommand::ZoomOut:
    case ERoomCommand::ZoomIn:
    case ERoomCommand::ZoomReset:
      // One lambda draws all three zoom glyphs: the horizontal bar is skipped for ZoomReset and
      // the vertical bar for ZoomOut, so ZoomIn shows a plus, ZoomOut a minus and ZoomReset a
      // single upright bar.
      return [command](QPainter& p) {
        p.drawEllipse(QRectF(2.5, 2.5, 9, 9));
        p.drawLine(QPointF(10.5, 10.5), QPointF(14, 14));
        if (command != ERoomCommand::ZoomReset) {
          p.drawLine(QPointF(5, 7), QPointF(9, 7));
        }
        if (command != ERoomCommand::ZoomOut) {
          p.drawLine(QPointF(7, 5), QPointF(7, 9));
        }
      };
    default:
      return [](QPainter& p) { p.drawRect(QRectF(3.5, 3.5, 9, 9)); };
  }
}

}  // namespace

// Strong focus lets the canvas get the Space and C keys; mouse tracking on both the area and its
// viewport delivers moves with no button held, which feed the tooltip and the status line; the
// opaque-paint flag tells Qt not to clear the viewport, since paintEvent covers it with the
// editor's picture.
TRoomCanvas::TRoomCanvas(CRoomEditor& editor, QWidget* parent)
    : QAbstractScrollArea(parent), m_editor(editor) {
  setObjectName(QStringLiteral("RoomCanvas"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TRoomCanvas::sizeHint() const {
  return {480, 360};
}

// Scroll ranges are the content size minus the viewport size, floored at zero: content 1000 wide
// in a 400 wide view gives 0..600 with a page step of 400, while content narrower than the view
// gives 0..0. m_syncing is held while the values are set, because setValue calls scrollContentsBy,
// which would otherwise write the values straight back into the editor.
void TRoomCanvas::Refresh() {
  m_syncing = true;
  const QSize content = m_editor.ContentSize();
  const QSize view = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
  verticalScrollBar()->setPageStep(view.height());
  horizontalScrollBar()->setValue(m_editor.Offset().x());
  verticalScrollBar()->setValue(m_editor.Offset().y());
  m_syncing = false;
  viewport()->update();
}

// The editor renders the whole visible part into m_picture on every paint, and that buffer is then
// copied to the viewport's origin.
void TRoomCanvas::paintEvent(QPaintEvent* /*event*/) {
  m_editor.Draw(m_picture);
  QPainter painter(viewport());
  painter.drawImage(0, 0, m_picture);
}

// The editor gets the new viewport size before Refresh, so the scroll ranges are computed from it;
// Changed lets the form update the minimap and status.
void TRoomCanvas::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  m_editor.SetViewSize(viewport()->size());
  Refresh();
  emit Changed();
}

// The deltas are ignored because the absolute scroll bar values are read; moves caused by Refresh
// itself are skipped through m_syncing.
void TRoomCanvas::scrollContentsBy(int /*dx*/, int /*dy*/) {
  if (m_syncing) {
    return;
  }
  m_editor.SetOffset(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
  viewport()->update();
  emit Changed();
}

// On a press or release, button() names the single button that changed; on a move it is NoButton,
// so the set of held buttons is used instead. When more than one of the three buttons is in the
// set, the masked value matches no case and the pointer keeps its default button.
RRoomPointer TRoomCanvas::Pointer(const QMouseEvent& event) const {
  RRoomPointer pointer;
  pointer.at = event.position().toPoint();
  const Qt::MouseButtons held = event.button() != Qt::NoButton ? event.button() : event.buttons();
  switch (held & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) {
    case Qt::LeftButton:
      pointer.button = Button::Left;
      break;
    case Qt::RightButton:
      pointer.button = Button::Right;
      break;
    case Qt::MiddleButton:
      pointer.button = Button::Middle;
      break;
    default:
      break;
  }
  pointer.shift = (event.modifiers() & Qt::ShiftModifier) != 0;
  pointer.alt = (event.modifiers() & Qt::AltModifier) != 0;
  pointer.ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
  return pointer;
}

// The editor decides the text from the pointer position; an empty text hides any tooltip that is
// up.
void TRoomCanvas::ShowPointer(const QMouseEvent& event) {
  const QString tip = m_editor.Tooltip(event.position().toPoint());
  if (tip.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  // The code is the user's: shown as it is, never as rich text.
  QToolTip::showText(event.globalPosition().toPoint(), platform::PlainToolTip(tip), viewport(), {},
                     kTooltipTime);
}

// Changed is emitted before MenuWanted, and it is connected to the form's Update, so the form is
// already brought up to date when the menu the press asked for is shown.
void TRoomCanvas::mousePressEvent(QMouseEvent* event) {
  const ERoomMenu menu = m_editor.Press(Pointer(*event));
  viewport()->update();
  emit Changed();
  if (menu != ERoomMenu::None) {
    emit MenuWanted(menu);
  }
}

// Only drags, with some button held, go to the editor's Move; the tooltip follows every move, with
// or without a button.
void TRoomCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) {
    m_editor.Move(Pointer(*event));
  }
  ShowPointer(*event);
  emit Changed();
}

void TRoomCanvas::mouseReleaseEvent(QMouseEvent* event) {
  m_editor.Release(Pointer(*event));
  emit Changed();
}

// Remainders carry over between events: three touchpad deltas of 40 reach 120 on the third and
// give one zoom in, bringing m_wheel back to 0; a single -240 gives two zoom-out steps.
void TRoomCanvas::wheelEvent(QWheelEvent* event) {
  // Touchpads send small steps: they add up to whole ones.
  m_wheel += event->angleDelta().y();
  while (std::abs(m_wheel) >= kWheelStep) {
    m_editor.ZoomAround(event->position().toPoint(), m_wheel > 0);
    m_wheel -= m_wheel > 0 ? kWheelStep : -kWheelStep;
  }
  event->accept();
  emit Changed();
}

// Auto-repeats of Space and C are dropped so each held state is set once. C counts only without
// modifiers, so shortcuts that use C still reach the base class; Space is kept here whatever the
// modifiers.
void TRoomCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_C)) {
    return;
  }
  if (event->key() == Qt::Key_Space) {
    m_editor.SetSpaceHeld(true);
    return;
  }
  if (event->key() == Qt::Key_C && event->modifiers() == Qt::NoModifier) {
    m_editor.SetHighlightHeld(true);
    emit Changed();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Every auto-repeated release is ignored. C is released whatever the modifiers, so the highlight
// cannot stay stuck on when a modifier was pressed while C was held.
void TRoomCanvas::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) {
    return;
  }
  if (event->key() == Qt::Key_Space) {
    m_editor.SetSpaceHeld(false);
    return;
  }
  if (event->key() == Qt::Key_C) {
    m_editor.SetHighlightHeld(false);
    emit Changed();
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

// Key releases that happen after focus has moved away never come back to keyReleaseEvent, so the
// editor is told through FocusLost here instead.
void TRoomCanvas::focusOutEvent(QFocusEvent* event) {
  m_editor.FocusLost();
  QAbstractScrollArea::focusOutEvent(event);
  emit Changed();
}

// A creation-code tooltip would otherwise stay up after the pointer has left the canvas.
void TRoomCanvas::leaveEvent(QEvent* event) {
  QToolTip::hideText();
  QAbstractScrollArea::leaveEvent(event);
}

// The editor is owned through unique_ptr, and the canvas and every control callback refer to it
// through this form.
TRoomForm::TRoomForm(model::CProject& project, int index, platform::Preferences& prefs,
                     QWidget* parent)
    : QWidget(parent),
      m_project(project),
      m_prefs(prefs),
      m_editor(std::make_unique<CRoomEditor>(project, index, prefs)) {
  setObjectName(QStringLiteral("RoomForm"));
  // The editor asks for an object to be opened through this callback, and the form passes the
  // request on as a signal.
  m_editor->SetObjectOpener([this](int object) { emit ObjectRequested(object); });

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);

  // Tab indexes are cast to and from ERoomPage (in setTabVisible, SetPage and setCurrentIndex), so
  // the order in which tabs are added must match that enum.
  m_tabs = new QTabWidget;
  m_tabs->setObjectName(QStringLiteral("Tabs"));
  m_tabs->setUsesScrollButtons(false);
  m_tabs->addTab(platform::ScrolledPage(MakeObjectsPage()), QStringLiteral("objects"));
  m_tabs->addTab(platform::ScrolledPage(MakeSettingsPage()), QStringLiteral("settings"));
  m_tabs->addTab(platform::ScrolledPage(MakeTilesPage()), QStringLiteral("tiles"));
  m_tabs->addTab(platform::ScrolledPage(MakeBackgroundsPage()), QStringLiteral("backgrounds"));
  m_tabs->addTab(platform::ScrolledPage(MakeViewsPage()), QStringLiteral("views"));
  // Without advanced mode, the tiles and views tabs stay built but hidden.
  if (!m_editor->Advanced()) {
    m_tabs->setTabVisible(static_cast<int>(ERoomPage::Tiles), false);
    m_tabs->setTabVisible(static_cast<int>(ERoomPage::Views), false);
  }
  body->addWidget(m_tabs);

  auto* right = new QVBoxLayout;
  body->addLayout(right, 1);
  auto* bar = new QToolBar;
  bar->setObjectName(QStringLiteral("ToolBar"));
  right->addWidget(bar);
  m_canvas = new TRoomCanvas(*m_editor);
  auto* viewRow = new QHBoxLayout;
  viewRow->addWidget(m_canvas, 1);
  m_minimap = new QLabel;
  m_minimap->setObjectName(QStringLiteral("RoomMinimap"));
  m_minimap->setFixedSize(kMinimapSize, kMinimapSize);
  m_minimap->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // The form filters the minimap's mouse events itself; see eventFilter.
  m_minimap->installEventFilter(this);
  m_minimap->setVisible(prefs.RoomMinimap);
  viewRow->addWidget(m_minimap, 0, Qt::AlignTop);
  right->addLayout(viewRow, 1);
  MakeToolBar(bar);

  auto* status = new QStatusBar;
  status->setSizeGripEnabled(false);
  m_position = platform::PlainLabel(QString());
  // Space is reserved for the widest expected coordinates, so the status text next to it does not
  // jump while the pointer moves.
  m_position->setMinimumWidth(
      fontMetrics().horizontalAdvance(QStringLiteral(" x: -0000000 y: -0000000")));
  m_element = platform::PlainLabel(QString());
  status->addWidget(m_position);
  status->addWidget(m_element, 1);
  outer->addWidget(status);

  connect(m_canvas, &TRoomCanvas::Changed, this, &TRoomForm::Update);
  connect(m_canvas, &TRoomCanvas::MenuWanted, this, &TRoomForm::ShowMenu);
  // Page changes made by the form itself, during the setCurrentIndex below, are not written back
  // to the editor, thanks to m_filling.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
    if (!m_filling) {
      m_editor->SetPage(static_cast<ERoomPage>(page));
      Update();
    }
  });

  // The first fill runs only after every page, the tool bar and the canvas exist, because the
  // fillers and Update touch all of them.
  setWindowTitle(m_editor->Title());
  m_filling = true;
  m_tabs->setCurrentIndex(static_cast<int>(m_editor->Page()));
  m_filling = false;
  FillFields();
  FillLayers();
  FillSelectors();
  Update();
}

TRoomForm::~TRoomForm() = default;

// A size restored from saved settings is capped at the available screen area and never falls below
// the minimum: a kept 2000×1500 on a 1600×900 area gives 1600×900. Without saved settings the hint
// is at least 900×560.
QSize TRoomForm::sizeHint() const {
  if (const std::optional<model::RVorzelSettings> kept = m_editor->RestoredSettings()) {
    const QSize room = platform::AvailableRoom(this);
    return QSize(kept->w, kept->h).boundedTo(room).expandedTo(minimumSizeHint());
  }
  return QWidget::sizeHint().expandedTo(QSize(900, 560));
}

// The action is added to the form itself, so its shortcut works even when it sits only in a menu
// (bar is null). The WidgetWithChildren context limits shortcuts to this form while focus is
// inside it. Each trigger runs the command in the editor, then Update; m_actions keeps one action
// per command, and a repeated command replaces the entry.
QAction* TRoomForm::AddCommand(QWidget* bar, ERoomCommand command, const QString& tip,
                               const QKeySequence& key) {
  auto* action = new QAction(tip, this);
  action->setToolTip(tip);
  if (!key.isEmpty()) {
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  addAction(action);
  if (bar != nullptr) {
    bar->addAction(action);
  }
  connect(action, &QAction::triggered, this, [this, command] {
    m_editor->Run(command);
    Update();
  });
  m_actions[command] = action;
  return action;
}

void TRoomForm::MakeToolBar(QToolBar* bar) {
  // OK keeps the changes and closes without asking.
  m_ok = bar->addAction(QStringLiteral("Close the form, saving the changes"));
  connect(m_ok, &QAction::triggered, this, &TRoomForm::CloseKeepingChanges);
  bar->addSeparator();
  AddCommand(bar, ERoomCommand::Undo, QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  bar->addSeparator();
  AddCommand(bar, ERoomCommand::Clear, QStringLiteral("Clear all instances from the room"));
  AddCommand(bar, ERoomCommand::Shift, QStringLiteral("Shift all instances in the room"));
  AddCommand(bar, ERoomCommand::SortByX, QStringLiteral("Sort the instances by x-coordinate"));
  AddCommand(bar, ERoomCommand::SortByY, QStringLiteral("Sort the instances by y-coordinate"));
  AddCommand(bar, ERoomCommand::LockAll, QStringLiteral("Lock all instances"));
  AddCommand(bar, ERoomCommand::UnlockAll, QStringLiteral("Unlock all instances"));
  bar->addSeparator();
  // Checkable commands get their checked state from the editor in Update, not from the click.
  AddCommand(bar, ERoomCommand::Grid, QStringLiteral("Grid"), QKeySequence(Qt::CTRL | Qt::Key_G))
      ->setCheckable(true);
  AddCommand(bar, ERoomCommand::Isometric, QStringLiteral("Isometric grid"))->setCheckable(true);
  bar->addWidget(platform::PlainLabel(QStringLiteral(" Snap X: ")));
  // Snap fields take 1..999 and write the room's snap values through Number, like the page fields.
  auto* snapX = Number(
      1, 999, [](const model::CRoom& r) { return r.r_hsnap; },
      [](model::CRoom& r, int v) { r.r_hsnap = v; });
  snapX->setObjectName(QStringLiteral("SnapX"));
  bar->addWidget(snapX);
  bar->addWidget(platform::PlainLabel(QStringLiteral(" Snap Y: ")));
  auto* snapY = Number(
      1, 999, [](const model::CRoom& r) { return r.r_vsnap; },
      [](model::CRoom& r, int v) { r.r_vsnap = v; });
  snapY->setObjectName(QStringLiteral("SnapY"));
  bar->addWidget(snapY);
  bar->addSeparator();
  QAction* zoomOut = AddCommand(bar, ERoomCommand::ZoomOut, QStringLiteral("Zoom out"),
                                QKeySequence(Qt::CTRL | Qt::Key_Minus));
  AddCommand(bar, ERoomCommand::ZoomReset, QStringLiteral("Reset the zoom"),
             QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* zoomIn = AddCommand(bar, ERoomCommand::ZoomIn, QStringLiteral("Zoom in"),
                               QKeySequence(Qt::CTRL | Qt::Key_Plus));
  // The numeric keypad's keys and Ctrl+= (the plus without Shift) zoom too.
  zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                        QKeySequence(Qt::CTRL | Qt::Key_Equal),
                        QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)});
  zoomOut->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus),
                         QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)});
  m_actions[ERoomCommand::ZoomReset]->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_0),
       QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_0)});

  auto* showButton = new QToolButton;
  showButton->setText(QStringLiteral("Show"));
  showButton->setObjectName(QStringLiteral("ShowMenu"));
  showButton->setPopupMode(QToolButton::InstantPopup);
  auto* show = new QMenu(showButton);
  // The Show switches go only into the drop-down menu (bar is null) and are all checkable.
  const std::pair<ERoomCommand, const char*> switches[] = {
      {ERoomCommand::ShowObjects, "Show Objects"},
      {ERoomCommand::ShowTiles, "Show Tiles"},
      {ERoomCommand::ShowBackgrounds, "Show Backgrounds"},
      {ERoomCommand::ShowForegrounds, "Show Foregrounds"},
      {ERoomCommand::ShowViews, "Show Views"},
      {ERoomCommand::ShowInvisible, "Show Invisible Objects"},
      {ERoomCommand::ShowCodeTooltip, "Show Creation Code ToolTip"},
      {ERoomCommand::ShowNoSprite, "Show Objects with no sprites"},
  };
  for (const auto& [command, caption] : switches) {
    QAction* action = AddCommand(nullptr, command, QString::fromLatin1(caption));
    action->setCheckable(true);
    show->addAction(action);
  }
  showButton->setMenu(show);
  bar->addWidget(showButton);
  // Icons are applied last, because ApplyIcons needs m_ok and every command in m_actions to exist.
  ApplyIcons();
}

// The OK icon is a green tick drawn with a two-pixel pen.
void TRoomForm::ApplyIcons() {
  m_ok->setIcon(platform::DrawnIcon([](QPainter& p) {
    p.setPen(QPen(QColor(0, 150, 0), 2));
    p.drawLine(QPointF(3, 8), QPointF(7, 12));
    p.drawLine(QPointF(7, 12), QPointF(13, 4));
  }));
  for (const auto& [command, action] : m_actions) {
    // The Show menu's switches are words only.
    if (command < ERoomCommand::ShowObjects) {
      action->setIcon(platform::DrawnIcon(CommandDrawing(command)));
    }
  }
}

// The icons are drawn again when the palette changes; the null check skips palette changes that
// arrive during construction, before the tool bar exists.
void TRoomForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && m_ok != nullptr) {
    ApplyIcons();
  }
}

// Number ties a field to one room value: the filler copies the value in during FillFields, and an
// edit writes it through ChangeRoom. Edits made while filling, or that leave the value unchanged,
// are dropped, so they never reach ChangeRoom.
platform::TNumberField* TRoomForm::Number(int minimum, int maximum,
                                          const std::function<int(const model::CRoom&)>& get,
                                          const std::function<void(model::CRoom&, int)>& set) {
  auto* field = new platform::TNumberField(minimum, maximum);
  m_fillers.push_back([this, field, get] { field->SetValue(get(m_editor->Room())); });
  connect(field, &platform::TNumberField::ValueEdited, this, [this, get, set](int value) {
    if (m_filling || get(m_editor->Room()) == value) {
      return;
    }
    m_editor->ChangeRoom([&](model::CRoom& room) { set(room, value); });
    Update();
  });
  return field;
}

// Same scheme as Number for a check box: a filler reads the flag, and a toggle writes it only when
// it is not an echo of the fill and really changes the flag.
QCheckBox* TRoomForm::Check(const QString& caption,
                            const std::function<bool(const model::CRoom&)>& get,
                            const std::function<void(model::CRoom&, bool)>& set) {
  auto* box = new QCheckBox(caption);
  m_fillers.push_back([this, box, get] { box->setChecked(get(m_editor->Room())); });
  connect(box, &QCheckBox::toggled, this, [this, get, set](bool on) {
    if (m_filling || get(m_editor->Room()) == on) {
      return;
    }
    m_editor->ChangeRoom([&](model::CRoom& room) { set(room, on); });
    Update();
  });
  return box;
}

QWidget* TRoomForm::MakeObjectsPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = platform::ColumnLayout(page);
  column->addWidget(platform::PlainLabel(QStringLiteral("Object to add with left mouse:")));
  m_object = new QPushButton;
  m_object->setObjectName(QStringLiteral("ObjectChooser"));
  connect(m_object, &QPushButton::clicked, this, &TRoomForm::ChooseObject);
  column->addWidget(m_object);
  m_deleteObjects = new QCheckBox(QStringLiteral("Delete underlying"));
  m_deleteObjects->setObjectName(QStringLiteral("DeleteUnderlyingObjects"));
  connect(m_deleteObjects, &QCheckBox::toggled, this,
          [this](bool on) { m_editor->SetDeleteUnderlying(false, on); });
  column->addWidget(m_deleteObjects);
  // Hint texts may use CR LF line ends; they are turned into plain line feeds before display.
  auto* hint = platform::PlainLabel(QString(CRoomEditor::HintText(ERoomPage::Objects))
                                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  hint->setObjectName(QStringLiteral("ObjectsHint"));
  column->addWidget(hint);
  return page;
}

QWidget* TRoomForm::MakeSettingsPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = platform::ColumnLayout(page);
  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("Name"));
  // The name goes through the editor's Rename rather than ChangeRoom, and FillFields sets it apart
  // from the fillers.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& name) {
    m_editor->Rename(name);
    Update();
  });
  auto* caption = new QLineEdit;
  caption->setObjectName(QStringLiteral("Caption"));
  m_fillers.push_back([this, caption] { caption->setText(m_editor->Room().r_caption); });
  connect(caption, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_editor->ChangeRoom([&](model::CRoom& room) { room.r_caption = text; });
    Update();
  });
  auto* form = new QFormLayout;
  form->addRow(platform::PlainLabel(QStringLiteral("&Name:"), m_name), m_name);
  column->addLayout(form);
  column->addWidget(platform::PlainLabel(QStringLiteral("&Caption for the room:"), caption));
  column->addWidget(caption);
  auto* sizes = new QFormLayout;
  auto* width = Number(
      1, 999999, [](const model::CRoom& r) { return r.r_width; },
      [](model::CRoom& r, int v) { r.r_width = v; });
  width->setObjectName(QStringLiteral("Width"));
  auto* height = Number(
      1, 999999, [](const model::CRoom& r) { return r.r_height; },
      [](model::CRoom& r, int v) { r.r_height = v; });
  height->setObjectName(QStringLiteral("Height"));
  auto* speed = Number(
      1, 9999, [](const model::CRoom& r) { return r.r_speed; },
      [](model::CRoom& r, int v) { r.r_speed = v; });
  speed->setObjectName(QStringLiteral("Speed"));
  sizes->addRow(platform::PlainLabel(QStringLiteral("&Width:"), width), width);
  sizes->addRow(platform::PlainLabel(QStringLiteral("&Height:"), height), height);
  sizes->addRow(platform::PlainLabel(QStringLiteral("S&peed:"), speed), speed);
  column->addLayout(sizes);
  QCheckBox* persistent = Check(
      QStringLiteral("P&ersistent"), [](const model::CRoom& r) { return r.r_persistent; },
      [](model::CRoom& r, bool v) { r.r_persistent = v; });
  persistent->setObjectName(QStringLiteral("Persistent"));
  auto* code = new QPushButton(QStringLiteral("C&reation code"));
  code->setObjectName(QStringLiteral("RoomCode"));
  // m_chooserOpen is held true exactly while the room-code editor runs; the same pattern surrounds
  // every modal chooser and menu below.
  connect(code, &QPushButton::clicked, this, [this] {
    m_chooserOpen = true;
    m_editor->EditRoomCode();
    m_chooserOpen = false;
    Update();
  });
  // Persistent and creation code are hidden outside advanced mode, like the tiles and views tabs.
  persistent->setVisible(m_editor->Advanced());
  code->setVisible(m_editor->Advanced());
  column->addWidget(persistent);
  column->addWidget(code);
  return page;
}

// The tile set picture sits in a scroll area that does not resize its widget, so the label keeps
// the picture's size and large sets scroll. Clicks on the picture reach the editor through
// eventFilter.
QWidget* TRoomForm::MakeTilesPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = platform::ColumnLayout(page);
  m_tilePicture = new QLabel;
  m_tilePicture->setObjectName(QStringLiteral("TileSet"));
  m_tilePicture->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  m_tilePicture->installEventFilter(this);
  auto* scroll = new QScrollArea;
  scroll->setWidget(m_tilePicture);
  scroll->setWidgetResizable(false);
  scroll->setMinimumHeight(160);
  column->addWidget(scroll, 1);
  m_tileSet = new QPushButton;
  m_tileSet->setObjectName(QStringLiteral("TileSetChooser"));
  connect(m_tileSet, &QPushButton::clicked, this, &TRoomForm::ChooseTileSet);
  column->addWidget(m_tileSet);
  m_deleteTiles = new QCheckBox(QStringLiteral("Delete underlying"));
  m_deleteTiles->setObjectName(QStringLiteral("DeleteUnderlyingTiles"));
  connect(m_deleteTiles, &QCheckBox::toggled, this,
          [this](bool on) { m_editor->SetDeleteUnderlying(true, on); });
  column->addWidget(m_deleteTiles);
  column->addWidget(platform::PlainLabel(QStringLiteral("Current tile layer:")));
  m_layers = new QComboBox;
  m_layers->setObjectName(QStringLiteral("Layers"));
  // The item data is the layer depth. Row -1, which comes while the box is cleared, and changes
  // made while filling are ignored.
  connect(m_layers, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (!m_filling && row >= 0) {
      m_editor->SetCurrentLayer(m_layers->itemData(row).toInt());
      Update();
    }
  });
  column->addWidget(m_layers);
  auto* buttons = new QHBoxLayout;
  // Each button calls an editor member through a pointer; `run = run` copies it into the lambda
  // because structured bindings cannot be captured directly before C++20.
  for (const auto& [caption, run] :
       std::initializer_list<std::pair<QString, void (CRoomEditor::*)()>>{
           {QStringLiteral("Add"), &CRoomEditor::AddLayer},
           {QStringLiteral("Delete"), &CRoomEditor::DeleteLayer},
           {QStringLiteral("Change"), &CRoomEditor::ChangeLayer}}) {
    auto* button = new QPushButton(caption);
    connect(button, &QPushButton::clicked, this, [this, run = run] {
      (m_editor.get()->*run)();
      Update();
    });
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  auto* hint = platform::PlainLabel(QString(CRoomEditor::HintText(ERoomPage::Tiles))
                                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  column->addWidget(hint);
  return page;
}

QWidget* TRoomForm::MakeBackgroundsPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = platform::ColumnLayout(page);
  auto* colourRow = new QHBoxLayout;
  QCheckBox* draw = Check(
      QStringLiteral("&Draw background color"), [](const model::CRoom& r) { return r.r_showcolor; },
      [](model::CRoom& r, bool v) { r.r_showcolor = v; });
  draw->setObjectName(QStringLiteral("DrawColor"));
  colourRow->addWidget(draw);
  m_colour = imaging::MakeSwatch("RoomColor");
  m_fillers.push_back([this] {
    imaging::PaintSwatch(m_colour, platform::TColor::FromInt32(m_editor->Room().r_color));
  });
  // The room colour changes only when the dialog returns a colour; dismissing it leaves the room
  // alone.
  connect(m_colour, &QPushButton::clicked, this, [this] {
    const platform::TColor now = platform::TColor::FromInt32(m_editor->Room().r_color);
    if (const std::optional<QColor> chosen = imaging::AskColor(QColor::fromRgb(now.ToQRgb()))) {
      m_editor->ChangeRoom([&](model::CRoom& room) {
        room.r_color = platform::TColor::FromQColor(*chosen).ToInt32();
      });
      Update();
    }
  });
  colourRow->addWidget(m_colour);
  column->addLayout(colourRow);
  m_backgroundList = new QListWidget;
  m_backgroundList->setObjectName(QStringLiteral("BackgroundList"));
  // The list has one row for each of the room's kLayers background slots.
  for (int i = 0; i < model::CRoom::kLayers; ++i) {
    m_backgroundList->addItem(QStringLiteral("Background %1").arg(i));
  }
  m_backgroundList->setCurrentRow(0);
  // The list is sized to show at most eight rows, plus 6 pixels for the frame.
  m_backgroundList->setMaximumHeight(m_backgroundList->sizeHintForRow(0) * 8 + 6);
  column->addWidget(m_backgroundList);
  // Makes a getter and setter pair for one integer member of a background. The slot is chosen by
  // SelectedBackground at call time, not when the pair is made, so the same fields follow
  // whichever background is selected.
  const auto field = [&](std::int32_t model::RBackground::*member) {
    return std::pair{
        [this, member](const model::CRoom& r) {
          return r.r_background[static_cast<std::size_t>(m_editor->SelectedBackground())].*member;
        },
        [this, member](model::CRoom& r, int v) {
          r.r_background[static_cast<std::size_t>(m_editor->SelectedBackground())].*member = v;
        }};
  };
  // Same as `field`, for the boolean members, and it returns a ready check box.
  const auto flag = [&](const QString& caption, bool model::RBackground::*member) {
    return Check(
        caption,
        [this, member](const model::CRoom& r) {
          return r.r_background[static_cast<std::size_t>(m_editor->SelectedBackground())].*member;
        },
        [this, member](model::CRoom& r, bool v) {
          r.r_background[static_cast<std::size_t>(m_editor->SelectedBackground())].*member = v;
        });
  };
  column->addWidget(
      flag(QStringLiteral("V&isible when room starts"), &model::RBackground::visible));
  column->addWidget(flag(QStringLiteral("&Foreground image"), &model::RBackground::foreground));
  auto* chooser = new QPushButton;
  chooser->setObjectName(QStringLiteral("BackgroundChooser"));
  // The button shows the name of the slot's background, or "<no background>" when its index names
  // no existing background.
  m_fillers.push_back([this, chooser] {
    const int index = m_editor->Room()
                          .r_background[static_cast<std::size_t>(m_editor->SelectedBackground())]
                          .index;
    chooser->setText(m_project.backgrounds.Exists(index) ? m_project.backgrounds.NameOf(index)
                                                         : QStringLiteral("<no background>"));
  });
  connect(chooser, &QPushButton::clicked, this, [this] {
    m_chooserOpen = true;
    const int chosen = model::ChooseFromMenu(m_project.tree, model::kKindBackgrounds,
                                             QStringLiteral("<no background>"));
    m_chooserOpen = false;
    // Only a dismissed menu is ignored; any other result, the "<no background>" entry included, is
    // stored as the slot's index.
    if (chosen == model::kMenuDismissed) {
      return;
    }
    m_editor->ChangeRoom([&](model::CRoom& room) {
      room.r_background[static_cast<std::size_t>(m_editor->SelectedBackground())].index = chosen;
    });
    Update();
  });
  column->addWidget(chooser);
  auto* tiling = new QHBoxLayout;
  tiling->addWidget(flag(QStringLiteral("Tile &Hor."), &model::RBackground::htiled));
  tiling->addWidget(flag(QStringLiteral("Tile &Vert."), &model::RBackground::vtiled));
  tiling->addWidget(flag(QStringLiteral("Stretch"), &model::RBackground::stretch));
  column->addLayout(tiling);
  auto* numbers = new QFormLayout;
  const std::pair<const char*, std::int32_t model::RBackground::*> places[] = {
      {"&X:", &model::RBackground::x},
      {"&Y:", &model::RBackground::y},
      {"Hor. S&peed:", &model::RBackground::hspeed},
      {"Vert. Sp&eed:", &model::RBackground::vspeed}};
  for (const auto& [caption, member] : places) {
    // Speeds are limited to ±999 and positions to ±999999.
    const bool speed =
        member == &model::RBackground::hspeed || member == &model::RBackground::vspeed;
    auto [get, set] = field(member);
    auto* number = Number(speed ? -999 : -999999, speed ? 999 : 999999, get, set);
    numbers->addRow(platform::PlainLabel(QString::fromLatin1(caption), number), number);
  }
  column->addLayout(numbers);
  // Selecting another background changes no data: the editor switches slots and FillFields reloads
  // every filler-driven control from that slot.
  connect(m_backgroundList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) {
      m_editor->SelectBackground(row);
      FillFields();
      Update();
    }
  });
  return page;
}

QWidget* TRoomForm::MakeViewsPage() {
  auto* page = new QWidget;
  QVBoxLayout* column = platform::ColumnLayout(page);
  column->addWidget(Check(
      QStringLiteral("Enable the use of Views"),
      [](const model::CRoom& r) { return r.r_enableviews; },
      [](model::CRoom& r, bool v) { r.r_enableviews = v; }));
  column->addWidget(Check(
      QStringLiteral("Clear with Window Colour"),
      [](const model::CRoom& r) { return r.r_clearViewBackground; },
      [](model::CRoom& r, bool v) { r.r_clearViewBackground = v; }));
  m_viewList = new QListWidget;
  m_viewList->setObjectName(QStringLiteral("ViewList"));
  // The view list likewise has kLayers rows.
  for (int i = 0; i < model::CRoom::kLayers; ++i) {
    m_viewList->addItem(QStringLiteral("View %1").arg(i));
  }
  m_viewList->setCurrentRow(0);
  m_viewList->setMaximumHeight(m_viewList->sizeHintForRow(0) * 8 + 6);
  column->addWidget(m_viewList);
  // Returns the currently selected view of the given room; the getters const_cast their room so
  // they can share this helper.
  const auto view = [this](model::CRoom& r) -> model::RView& {
    return r.r_view[static_cast<std::size_t>(m_editor->SelectedView())];
  };
  column->addWidget(Check(
      QStringLiteral("Visible when room starts"),
      [view](const model::CRoom& r) { return view(const_cast<model::CRoom&>(r)).visible; },
      [view](model::CRoom& r, bool v) { view(r).visible = v; }));
  // Lays the fields out two to a row, label then field: entry `at` goes to row at/2, with its
  // label in column (at%2)*2. The fourth entry (at = 3) lands in row 1, label in column 2 and
  // field in column 3.
  const auto numbers =
      [&](const QString& heading,
          std::initializer_list<std::tuple<const char*, std::int32_t model::RView::*, int, int>>
              fields) {
        column->addWidget(platform::PlainLabel(heading));
        auto* grid = new QGridLayout;
        int at = 0;
        for (const auto& [caption, member, minimum, maximum] : fields) {
          auto* number = Number(
              minimum, maximum,
              [view, member = member](const model::CRoom& r) {
                return view(const_cast<model::CRoom&>(r)).*member;
              },
              [view, member = member](model::CRoom& r, int v) { view(r).*member = v; });
          grid->addWidget(platform::PlainLabel(QString::fromLatin1(caption), number), at / 2,
                          (at % 2) * 2);
          grid->addWidget(number, at / 2, (at % 2) * 2 + 1);
          ++at;
        }
        column->addLayout(grid);
      };
  numbers(QStringLiteral("View in room"), {{"X:", &model::RView::xview, 0, 999999},
                                           {"Y:", &model::RView::yview, 0, 999999},
                                           {"W:", &model::RView::wview, 1, 999999},
                                           {"H:", &model::RView::hview, 1, 999999}});
  numbers(QStringLiteral("Port on screen"), {{"X:", &model::RView::xport, 0, 999999},
                                             {"Y:", &model::RView::yport, 0, 999999},
                                             {"W:", &model::RView::wport, 1, 999999},
                                             {"H:", &model::RView::hport, 1, 999999}});
  column->addWidget(platform::PlainLabel(QStringLiteral("Object following")));
  auto* follow = new QPushButton;
  follow->setObjectName(QStringLiteral("FollowChooser"));
  // Shows the followed object's name, or "<no object>" when the view's index names no existing
  // object.
  m_fillers.push_back([this, follow, view] {
    const int index = view(m_editor->Room()).index;
    follow->setText(m_project.objects.Exists(index) ? m_project.objects.NameOf(index)
                                                    : QStringLiteral("<no object>"));
  });
  connect(follow, &QPushButton::clicked, this, [this, view] {
    m_chooserOpen = true;
    const int chosen =
        model::ChooseFromMenu(m_project.tree, model::kKindObjects, QStringLiteral("<no object>"));
    m_chooserOpen = false;
    if (chosen != model::kMenuDismissed) {
      m_editor->ChangeRoom([&](model::CRoom& room) { view(room).index = chosen; });
      Update();
    }
  });
  column->addWidget(follow);
  // Border fields take 0..32000; the view speeds also accept -1.
  numbers(QString(), {{"Hbor:", &model::RView::hborder, 0, 32000},
                      {"Vbor:", &model::RView::vborder, 0, 32000},
                      {"Hsp:", &model::RView::hspeed, -1, 32000},
                      {"Vsp:", &model::RView::vspeed, -1, 32000}});
  // As with backgrounds, choosing a view only switches the selection and refills the fields.
  connect(m_viewList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) {
      m_editor->SelectView(row);
      FillFields();
      Update();
    }
  });
  return page;
}

// m_filling makes every change signal fired by the fillers return early, so filling never writes
// back to the room. The name is set only when it differs, because setting even the same text would
// reset the cursor of a line edit that is being typed in, since Rename itself leads back here
// through Update.
void TRoomForm::FillFields() {
  m_filling = true;
  for (const std::function<void()>& fill : m_fillers) {
    fill();
  }
  if (m_name->text() != m_editor->Name()) {
    m_name->setText(m_editor->Name());
  }
  m_deleteObjects->setChecked(m_editor->DeleteUnderlying(false));
  m_deleteTiles->setChecked(m_editor->DeleteUnderlying(true));
  m_filling = false;
}

// Each item carries its depth as data. The current item is found by that depth, and findData's -1
// leaves no item selected when the depth is not listed.
void TRoomForm::FillLayers() {
  m_filling = true;
  m_layers->clear();
  for (const int depth : m_editor->Layers()) {
    m_layers->addItem(QStringLiteral("Layer ") + QString::number(depth), depth);
  }
  m_layers->setCurrentIndex(m_layers->findData(m_editor->CurrentLayer()));
  m_filling = false;
}

// A negative current object or tile set shows as "<undefined>".
void TRoomForm::FillSelectors() {
  const int object = m_editor->CurrentObject();
  m_object->setText(object >= 0 ? m_project.objects.NameOf(object) : QStringLiteral("<undefined>"));
  const int set = m_editor->CurrentTileSet();
  m_tileSet->setText(set >= 0 ? m_project.backgrounds.NameOf(set) : QStringLiteral("<undefined>"));
}

// TakeChanges hands over the editor's pending change flags, and each flag refreshes only its own
// part. Actions are re-enabled and re-checked on every call.
void TRoomForm::Update() {
  const RRoomChanges changes = m_editor->TakeChanges();
  if (changes.title) {
    setWindowTitle(m_editor->Title());
  }
  if (changes.fields) {
    FillFields();
  }
  if (changes.layers) {
    FillLayers();
  }
  if (changes.selectors) {
    FillSelectors();
  }
  // The tile set picture is rebuilt when the set or the selectors changed; the label is never
  // sized below 1×1, even for an empty picture.
  if (changes.tileSet || changes.selectors) {
    const QImage picture = m_editor->TileSetPicture();
    m_tilePicture->setPixmap(QPixmap::fromImage(picture));
    m_tilePicture->resize(picture.size().expandedTo(QSize(1, 1)));
  }
  for (const auto& [command, action] : m_actions) {
    action->setEnabled(m_editor->Enabled(command));
    if (action->isCheckable()) {
      action->setChecked(m_editor->Checked(command));
    }
  }
  if (changes.scroll || changes.view) {
    m_canvas->Refresh();
    ShowMinimap();
  }
  // The status line is updated only while the pointer is over the canvas viewport; otherwise it
  // keeps its last text.
  const QPoint pointer = m_canvas->viewport()->mapFromGlobal(QCursor::pos());
  if (m_canvas->viewport()->rect().contains(pointer)) {
    const CRoomEditor::RStatus status =
        m_editor->Status(pointer, (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0);
    m_position->setText(status.position);
    m_element->setText(status.element);
  }
}

// A hidden minimap is not rendered at all.
void TRoomForm::ShowMinimap() {
  if (!m_minimap->isVisible()) {
    return;
  }
  m_minimap->setPixmap(QPixmap::fromImage(m_editor->Minimap(m_minimap->size())));
}

// Builds a popup from the editor's entries and maps each action back to its menu item. exec
// returns null when the menu is dismissed, and then nothing runs, though Update still does.
void TRoomForm::ShowMenu(ERoomMenu menu) {
  QMenu popup;
  std::map<QAction*, ERoomMenuItem> items;
  for (const RRoomMenuEntry& entry : m_editor->MenuEntries(menu)) {
    QAction* action = popup.addAction(entry.caption);
    action->setEnabled(entry.enabled);
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    items[action] = entry.item;
  }
  m_chooserOpen = true;
  QAction* chosen = popup.exec(QCursor::pos());
  m_chooserOpen = false;
  if (chosen != nullptr) {
    m_editor->RunMenu(menu, items[chosen]);
  }
  Update();
}

// A negative result means no object was chosen, and the current one stays.
void TRoomForm::ChooseObject() {
  m_chooserOpen = true;
  const int chosen = model::ChooseFromMenu(m_project.tree, model::kKindObjects);
  m_chooserOpen = false;
  if (chosen >= 0) {
    m_editor->SetCurrentObject(chosen);
    Update();
  }
}

void TRoomForm::ChooseTileSet() {
  m_chooserOpen = true;
  const int chosen = model::ChooseFromMenu(m_project.tree, model::kKindBackgrounds);
  m_chooserOpen = false;
  if (chosen >= 0) {
    m_editor->SetCurrentTileSet(chosen);
    Update();
  }
}

// std::exchange returns the old flag, so everything below runs on the first show only. A saved
// maximised state is applied to the parent frame when there is one, otherwise to the form.
void TRoomForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(m_shown, true)) {
    return;
  }
  const std::optional<model::RVorzelSettings> kept = m_editor->RestoredSettings();
  if (kept && kept->maximised) {
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
  }
}

// Each activation of the window is passed to the editor, then the form updates.
bool TRoomForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    m_editor->Activated();
    Update();
  }
  return QWidget::event(event);
}

// Only mouse presses and moves are looked at; other events go to the base filter. Mouse events
// without the left button held pass through unhandled.
bool TRoomForm::eventFilter(QObject* watched, QEvent* event) {
  const auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (mouse == nullptr ||
      (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)) {
    return QWidget::eventFilter(watched, event);
  }
  if ((mouse->buttons() & Qt::LeftButton) == 0) {
    return false;
  }
  const QPoint at = mouse->position().toPoint();
  // On the minimap, both presses and drags call MinimapPress with the label's size.
  if (watched == m_minimap) {
    m_editor->MinimapPress(at, m_minimap->size());
  } else if (watched == m_tilePicture) {
    // On the tile set picture a press picks with the Shift, Alt and Ctrl states, and a drag
    // extends the pick through MoveTileSet.
    if (event->type() == QEvent::MouseButtonPress) {
      const Qt::KeyboardModifiers keys = mouse->modifiers();
      m_editor->PressTileSet(at, (keys & Qt::ShiftModifier) != 0, (keys & Qt::AltModifier) != 0,
                             (keys & Qt::ControlModifier) != 0);
    } else {
      m_editor->MoveTileSet(at);
    }
  } else {
    return false;
  }
  // A handled event updates the form and is consumed, so the label never sees it.
  Update();
  return true;
}

void TRoomForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TRoomForm::closeEvent(QCloseEvent* event) {
  // When AllowedToClose refuses, the close is ignored before any question is asked.
  if (!AllowedToClose()) {
    event->ignore();
    return;
  }
  // `restored` records whether the restore callback ran, so Closing below learns whether the
  // changes are kept.
  bool restored = false;
  const QString question =
      QStringLiteral("Save the changes to ") + m_editor->Name() + QLatin1Char('?');
  // There is something to ask about only when both the editor and the project's rooms report
  // changes. The callback restores the editor and its title; when MayClose returns false the close
  // is cancelled.
  if (!m_closing.MayClose(m_editor->IsChanged() && m_project.rooms.Changed(), question,
                          [this, &restored] {
                            m_editor->Restore();
                            restored = true;
                            setWindowTitle(m_editor->Title());
                          })) {
    event->ignore();
    return;
  }
  m_editor->Closing(!restored);
  // The window size and the frame's maximised state are remembered at every accepted close.
  const QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
  m_editor->Remember(size(), frame->isMaximized());
  event->accept();
}

}  // namespace editors
