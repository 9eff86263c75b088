/*
 * Shows a modal dialog that picks an event type and, for some types, a number from that type's
 * menu, and draws the small vector icons for each event type. The constructor lays out a
 * two-column grid of buttons, leaving out the trigger type unless in advanced mode. A type with a
 * menu gets a QMenu filled from EventMenu; other types pick number 0 at once. Pick stores the pair
 * and accepts the dialog, and Choose returns that pair or {-1, 0} on cancel. A single
 * trigger-editor callback shared by all forms runs from a menu item, after which the trigger menu
 * is filled again.
 */
#include "behaviour/ui/Event_Chooser.h"

#include "model/Project.h"
#include "platform/Platform_Icons.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace behaviour {

namespace {

using platform::Drawing;

// In grid order: two columns, the types in their numbering.
const std::array<const char*, kEventTypes> kCaptions = {
    "&Create", "&Destroy", "&Alarm", "&Step",      "C&ollision",   "&Keyboard",
    "&Mouse",  "O&ther",   "D&raw",  "Key &Press", "Key R&elease", "Tri&gger"};

// The round backing of the create, destroy and other icons: a 13-unit circle inset by 1.5, filled
// with `color` and outlined with whatever pen the painter holds.
void Disc(QPainter& p, const QColor& color) {
  p.setBrush(color);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

// A stroke of `color`, wider than the outline, keeping the outline's pen for what follows.
void Stroke(QPainter& p, const QColor& color, const QLineF& line) {
  const QPen ink = p.pen();
  p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(line);
  p.setPen(ink);
}

// A key shape: a darker rounded body with a lighter face inset near its top. The keyboard, key
// press and key release icons all start from it.
void KeyCap(QPainter& p) {
  p.setBrush(QColor(196, 200, 212));
  p.drawRoundedRect(QRectF(1.5, 3.5, 13, 11), 2, 2);
  p.setBrush(QColor(244, 244, 248));
  p.drawRoundedRect(QRectF(3.5, 4.5, 9, 7), 1.5, 1.5);
}

// An arrow on a key, pointing down (pressed) or up (released).
void KeyArrow(QPainter& p, bool down, const QColor& color) {
  p.setBrush(color);
  // For a down arrow the shaft runs from y 0.5 to 5.5 and the head narrows from x 4..12 to the tip
  // at 10.5. For an up arrow the same shape is mirrored: tip 1.5, head base 6.5, shaft end 11.5.
  const double tip = down ? 10.5 : 1.5;
  const double base = down ? 5.5 : 6.5;
  const double tail = down ? 0.5 : 11.5;
  p.drawPolygon(QPolygonF{
      {8, tip}, {12, base}, {9.5, base}, {9.5, tail}, {6.5, tail}, {6.5, base}, {4, base}});
}

// Each event type gets a lambda that paints its icon. An unknown type gives an empty function,
// which EventTypeIcon turns into a null QIcon.
Drawing TypeDrawing(std::int32_t type) {
  switch (type) {
    case kEventCreate:
      return [](QPainter& p) {
        Disc(p, QColor(72, 176, 88));
        Stroke(p, Qt::white, QLineF(8, 4.5, 8, 11.5));
        Stroke(p, Qt::white, QLineF(4.5, 8, 11.5, 8));
      };
    case kEventDestroy:
      return [](QPainter& p) {
        Disc(p, QColor(214, 68, 60));
        Stroke(p, Qt::white, QLineF(5.5, 5.5, 10.5, 10.5));
        Stroke(p, Qt::white, QLineF(10.5, 5.5, 5.5, 10.5));
      };
    case kEventAlarm:
      return [](QPainter& p) {
        p.setBrush(QColor(232, 178, 48));
        p.drawEllipse(QRectF(1, 1, 5, 5));
        p.drawEllipse(QRectF(10, 1, 5, 5));
        p.setBrush(QColor(250, 250, 244));
        p.drawEllipse(QRectF(2.5, 3.5, 11, 11));
        // Two clock hands from the face's centre (8, 9): one straight up, one down to the right.
        p.drawLine(QPointF(8, 9), QPointF(8, 5.5));
        p.drawLine(QPointF(8, 9), QPointF(10.5, 10.5));
      };
    case kEventStep:
      return [](QPainter& p) {
        p.setBrush(QColor(76, 132, 212));
        p.drawPolygon(QPolygonF{{1.5, 14.5},
                                {1.5, 10.5},
                                {5.5, 10.5},
                                {5.5, 6.5},
                                {9.5, 6.5},
                                {9.5, 2.5},
                                {14.5, 2.5},
                                {14.5, 14.5}});
      };
    case kEventCollision:
      return [](QPainter& p) {
        p.setBrush(QColor(76, 132, 212));
        p.drawEllipse(QRectF(1.5, 5.5, 8, 8));
        p.setBrush(QColor(236, 140, 52));
        p.drawEllipse(QRectF(6.5, 2.5, 8, 8));
      };
    case kEventKeyboard:
      return [](QPainter& p) { KeyCap(p); };
    case kEventMouse:
      return [](QPainter& p) {
        p.setBrush(QColor(236, 236, 242));
        p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 4.5, 4.5);
        p.setBrush(QColor(76, 132, 212));
        // The left mouse button: from the top centre, a quarter arc from 90 to 180 degrees over
        // the body's rounded top, then back to the middle line at y 6, closed and filled.
        QPainterPath left(QPointF(8, 1.5));
        left.arcTo(QRectF(3.5, 1.5, 9, 9), 90, 90);
        left.lineTo(8, 6);
        left.closeSubpath();
        p.drawPath(left);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 6));
      };
    case kEventOther:
      return [](QPainter& p) {
        Disc(p, QColor(150, 96, 184));
        // The three dots have no outline, so the pen is dropped before they are drawn.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (const double x : {4.5, 8.0, 11.5}) {
          p.drawEllipse(QPointF(x, 8), 1.2, 1.2);
        }
      };
    case kEventDraw:
      return [](QPainter& p) {
        p.setBrush(QColor(240, 200, 64));
        p.drawPolygon(QPolygonF{{2, 14}, {3, 10}, {11.5, 1.5}, {14.5, 4.5}, {6, 13}});
        p.drawLine(QPointF(3, 10), QPointF(6, 13));
      };
    case kEventKeyPress:
      return [](QPainter& p) {
        KeyCap(p);
        KeyArrow(p, true, QColor(72, 176, 88));
      };
    case kEventKeyRelease:
      return [](QPainter& p) {
        KeyCap(p);
        KeyArrow(p, false, QColor(236, 140, 52));
      };
    case kEventTrigger:
      return [](QPainter& p) {
        p.setBrush(QColor(246, 206, 60));
        p.drawPolygon(
            QPolygonF{{9.5, 1}, {3, 9.5}, {7.5, 9.5}, {6, 15}, {13, 6}, {8.5, 6}, {10.5, 1}});
      };
    default:
      return {};
  }
}

// A function-local static, so one callback serves every form and outlives any of them. It stays
// empty until SetTriggerEditor is called.
std::function<void()>& TriggerEditor() {
  static std::function<void()> edit;
  return edit;
}

// Menu captions are names of the game's objects and triggers: no ampersand in them is a mnemonic.
QString MenuCaption(const QString& text) {
  QString caption = text;
  return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

QIcon EventTypeIcon(std::int32_t type) {
  const Drawing draw = TypeDrawing(type);
  return draw ? platform::DrawnIcon(draw) : QIcon();
}

TEventChooserForm::TEventChooserForm(const model::CProject& project, bool advancedMode,
                                     QWidget* parent)
    : QDialog(parent), m_project(project), m_advanced(advancedMode) {
  setWindowTitle(QStringLiteral("Choose the Event to Add"));
  auto* grid = new QGridLayout;
  // Row is type / 2 and column is type % 2; for example, type 9 ("Key Press") sits at row 4,
  // column 1. A skipped trigger leaves its cell empty.
  for (std::int32_t type = 0; type < kEventTypes; ++type) {
    if (type == kEventTrigger && !m_advanced) {
      continue;
    }
    auto* button = new QPushButton(QString::fromLatin1(kCaptions[type]), this);
    button->setIconSize(QSize(24, 24));
    m_buttons[type] = button;
    grid->addWidget(button, type / 2, type % 2);
    if (EventTypeHasMenu(type)) {
      m_menus[type] = new QMenu(this);
      FillMenu(m_menus[type], type);
      button->setMenu(m_menus[type]);
    } else {
      // A type without a menu needs no number, so the pick carries 0.
      connect(button, &QPushButton::clicked, this, [this, type] { Pick(type, 0); });
    }
  }
  UpdateIcons();

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Ca&ncel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(6);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::pair<std::int32_t, std::int32_t> TEventChooserForm::Choose(const model::CProject& project,
                                                                bool advancedMode,
                                                                QWidget* parent) {
  TEventChooserForm form(project, advancedMode, parent);
  if (form.exec() != QDialog::Accepted) {
    // A cancelled dialog gives type -1, which no event type uses, so callers can tell it apart
    // from a real choice.
    return {-1, 0};
  }
  return form.Chosen();
}

void TEventChooserForm::SetTriggerEditor(std::function<void()> edit) {
  TriggerEditor() = std::move(edit);
}

QMenu* TEventChooserForm::Menu(std::int32_t type) const {
  // Out-of-range types give nullptr instead of indexing past the arrays.
  return type >= 0 && type < kEventTypes ? m_menus[type] : nullptr;
}

QPushButton* TEventChooserForm::TypeButton(std::int32_t type) const {
  return type >= 0 && type < kEventTypes ? m_buttons[type] : nullptr;
}

void TEventChooserForm::Pick(std::int32_t type, std::int32_t number) {
  m_type = type;
  m_number = number;
  accept();
}

void TEventChooserForm::FillMenu(QMenu* menu, std::int32_t type) {
  // Cleared first, so refilling after the triggers are edited does not leave the old items in
  // place beside the new ones.
  menu->clear();
  AddItems(menu, type, EventMenu(m_project, type, m_advanced));
  // A game without objects has no collision to choose: the button says so by being disabled.
  m_buttons[type]->setEnabled(!menu->isEmpty());
}

void TEventChooserForm::AddItems(QMenu* menu, std::int32_t type,
                                 const std::vector<TEventMenuItem>& items) {
  for (const TEventMenuItem& item : items) {
    // Submenus become nested QMenus. The same type is passed down, so every leaf at any depth
    // picks (type, its number).
    if (item.IsSubmenu()) {
      AddItems(menu->addMenu(MenuCaption(item.caption)), type, item.submenu);
      continue;
    }
    QAction* action = menu->addAction(MenuCaption(item.caption));
    if (item.editsTriggers) {
      // The trigger-editing item is set apart from the selectable items above it by a separator.
      menu->insertSeparator(action);
      // Queued: the editor opens once the menu has closed, and refilling the menu must not
      // delete the item whose signal is still being delivered.
      connect(action, &QAction::triggered, this, &TEventChooserForm::EditTriggers,
              Qt::QueuedConnection);
    } else {
      // The item's number is captured by value, because the menu item outlives this loop's
      // variable.
      connect(action, &QAction::triggered, this,
              [this, type, number = item.number] { Pick(type, number); });
    }
  }
}

void TEventChooserForm::EditTriggers() {
  // An unset callback is skipped. The menu is refilled either way, so the trigger list matches the
  // project again.
  if (TriggerEditor()) {
    TriggerEditor()();
  }
  FillMenu(m_menus[kEventTrigger], kEventTrigger);
}

void TEventChooserForm::changeEvent(QEvent* event) {
  // The event types can also change when the application-wide palette changes, not just the
  // dialog's own palette.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
    // The icons' outlines follow the palette's ink.
    UpdateIcons();
  }
  QDialog::changeEvent(event);
}

void TEventChooserForm::UpdateIcons() {
  // Only types that got a button are redrawn; the check passes over a trigger type left out in
  // normal mode.
  for (std::int32_t type = 0; type < kEventTypes; ++type) {
    if (m_buttons[type] != nullptr) {
      m_buttons[type]->setIcon(EventTypeIcon(type));
    }
  }
}

}  // namespace behaviour
