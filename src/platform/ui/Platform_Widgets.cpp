#include "platform/ui/Platform_Widgets.h"

#include "platform/Platform_Ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

QLabel* PlainLabel(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  if (buddy != nullptr) {
    label->setBuddy(buddy);
  }
  return label;
}

QString PlainToolTip(const QString& text, int maxWidth) {
  QStringList lines;
  const QFont font = QToolTip::font();
  const QFontMetrics metrics(font);
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (maxWidth <= 0 || metrics.horizontalAdvance(line) <= maxWidth) {
      lines << line;
      continue;
    }
    QTextLayout layout(line, font);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
      row.setLineWidth(maxWidth);
      lines << line.mid(row.textStart(), row.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return QStringLiteral("<p style='white-space:pre'>") +
         lines.join(QLatin1Char('\n')).toHtmlEscaped() + QStringLiteral("</p>");
}

QVBoxLayout* ColumnLayout(QWidget* widget) {
  auto* layout = new QVBoxLayout(widget);
  layout->setAlignment(Qt::AlignTop);
  return layout;
}

QHBoxLayout* NameRow(QLineEdit* name) {
  auto* row = new QHBoxLayout;
  row->addWidget(PlainLabel(QStringLiteral("&Name:"), name));
  row->addWidget(name);
  return row;
}

void CloseEditorWindow(QWidget* form) {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
    frame->close();
  } else {
    form->close();
  }
}

namespace {

std::function<void()>& HelpOpener() {
  static std::function<void()> open;
  return open;
}

}  // namespace

void SetProgramHelpOpener(std::function<void()> open) {
  HelpOpener() = std::move(open);
}

void OpenProgramHelp() {
  if (HelpOpener()) {
    HelpOpener()();
  }
}

void CEditorClosing::CloseKeepingChanges(QWidget* form) {
  m_keep = true;
  CloseEditorWindow(form);
  m_keep = false;
}

bool CEditorClosing::MayClose(bool changed, const QString& question,
                              const std::function<void()>& restore) {
  if (m_keep || !changed) {
    return true;
  }
  switch (Ui::Current().AskYesNoCancel(question)) {
    case Ui::Answer::Cancel:
      return false;
    case Ui::Answer::No:
      restore();
      break;
    case Ui::Answer::Yes:
      break;
  }
  return true;
}

namespace {

// The names under which FitToContents remembers a growth it made, on the holding window.
constexpr char kGrownFrom[] = "vorzelGrownFrom";
constexpr char kGrownTo[] = "vorzelGrownTo";

// The width a sub-window needs to show its whole title beside its icon and buttons. The title
// of the active window is bold.
int TitleWidth(const QMdiSubWindow& frame) {
  QFont bold = frame.font();
  bold.setBold(true);
  const int bar = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame);
  // The icon and three buttons are about as wide as the bar is high, with a margin each.
  return QFontMetrics(bold).horizontalAdvance(frame.windowTitle()) + 4 * (bar + 4) + 16;
}

}  // namespace

QSize AvailableRoom(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (const auto* frame = qobject_cast<const QMdiSubWindow*>(w)) {
      if (const QMdiArea* area = frame->mdiArea()) {
        return area->viewport()->size();
      }
    }
  }
  const QScreen* screen = widget->screen();
  return screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
}

QRect FitInside(QRect wanted, const QRect& available) {
  wanted.setSize(wanted.size().boundedTo(available.size()));
  if (wanted.right() > available.right()) {
    wanted.moveRight(available.right());
  }
  if (wanted.bottom() > available.bottom()) {
    wanted.moveBottom(available.bottom());
  }
  if (wanted.left() < available.left()) {
    wanted.moveLeft(available.left());
  }
  if (wanted.top() < available.top()) {
    wanted.moveTop(available.top());
  }
  return wanted;
}

void KeepOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) {
    return;
  }
  const QRect available = screen->availableGeometry();
  const QRect inner = window->geometry();
  const QRect outer = window->frameGeometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  if (window->isMaximized() || window->isFullScreen()) {
    // The frame of the restored window is not known while it is maximized: the bounds are fitted
    // here, the frame once it is restored (the caller calls again then).
    const QRect normal = window->normalGeometry();
    if (normal.isValid() && !available.contains(normal)) {
      // Restoring later brings back these bounds; Qt gives no other way to set them.
      const Qt::WindowStates states = window->windowState();
      window->setWindowState(Qt::WindowNoState);
      window->setGeometry(FitInside(normal, available));
      window->setWindowState(states);
    }
    return;
  }
  const QRect fitted = FitInside(outer, available);
  if (fitted != outer) {
    window->setGeometry(fitted.marginsRemoved(frame));
  }
}

void FitToContents(QWidget* form) {
  QLayout* layout = form->layout();
  if (layout == nullptr) {
    return;
  }
  auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  QWidget* holder = frame != nullptr ? static_cast<QWidget*>(frame) : form;
  // What the frame (its title and edges) adds around the form. Not the difference of the two
  // sizes: showing a control lays the form out at once, which may already have stretched it.
  const QSize border =
      frame != nullptr ? frame->size() - frame->contentsRect().size() : QSize(0, 0);
  // The form is a child of its frame, where the default rule would not keep its minimum.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  // Layouts keep the size hints of their controls until told; the hints are wanted now.
  for (QWidget* control : form->findChildren<QWidget*>()) {
    control->updateGeometry();
  }
  layout->invalidate();
  layout->activate();
  // A scroll area hears of its content's new minimum only when it is resized itself, which the
  // window may not be when it is at the edge of its room already.
  for (QScrollArea* area : form->findChildren<QScrollArea*>()) {
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &relayout);
  }
  if (!holder->isVisible() && !holder->testAttribute(Qt::WA_Resized)) {
    // Not placed yet: it takes its size hint when it first shows.
    return;
  }
  if (holder->isMinimized() || holder->isMaximized()) {
    // Its size is the editor area's business until it is restored.
    return;
  }
  const QSize room = AvailableRoom(form);
  QSize wanted = form->sizeHint().expandedTo(form->minimumSizeHint()) + border;
  if (frame != nullptr) {
    wanted.setWidth(std::max(wanted.width(), TitleWidth(*frame)));
  }
  wanted = wanted.boundedTo(room).expandedTo(form->minimumSizeHint() + border);
  const QSize current = holder->size();
  const QSize grownFrom = holder->property(kGrownFrom).toSize();
  const bool untouched = holder->property(kGrownTo).toSize() == current;
  if (wanted.width() > current.width() || wanted.height() > current.height()) {
    if (!untouched || !grownFrom.isValid()) {
      holder->setProperty(kGrownFrom, current);
    }
    const QSize grown = current.expandedTo(wanted);
    holder->resize(grown);
    holder->setProperty(kGrownTo, holder->size());
    if (frame != nullptr) {
      // Grown at the right or bottom edge, it moves back into the editor area.
      frame->move(FitInside(frame->geometry(), QRect(QPoint(0, 0), room)).topLeft());
    }
  } else if (untouched && grownFrom.isValid()) {
    holder->resize(grownFrom.expandedTo(wanted));
    if (holder->size() == grownFrom) {
      holder->setProperty(kGrownFrom, QVariant());
      holder->setProperty(kGrownTo, QVariant());
    } else {
      holder->setProperty(kGrownTo, holder->size());
    }
  }
}

TFittingScrollArea::TFittingScrollArea(int widthPercent, int heightPercent, QWidget* parent)
    : QScrollArea(parent), m_widthPercent(widthPercent), m_heightPercent(heightPercent) {
  setWidgetResizable(true);
}

QSize TFittingScrollArea::sizeHint() const {
  const QWidget* shown = widget();
  if (shown == nullptr) {
    return QScrollArea::sizeHint();
  }
  const int frame = 2 * frameWidth();
  const QSize whole = shown->sizeHint() + QSize(frame, frame);
  const QSize room = AvailableRoom(this);
  const QSize most(room.width() * m_widthPercent / 100, room.height() * m_heightPercent / 100);
  if (whole.width() <= most.width() && whole.height() <= most.height()) {
    return whole.expandedTo(QScrollArea::minimumSizeHint());
  }
  // Scrolling in one direction takes room for the bar in the other.
  const QSize bars(verticalScrollBar()->sizeHint().width(),
                   horizontalScrollBar()->sizeHint().height());
  return (whole + bars).boundedTo(most).expandedTo(QScrollArea::minimumSizeHint());
}

QWidget* ScrolledPage(QWidget* page) {
  // What is left of the screen holds the window's frame, tabs and buttons.
  auto* area = new TFittingScrollArea(90, 66);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidget(page);
  return area;
}

TNumberField::TNumberField(int minimum, int maximum, QWidget* parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum) {
  setAlignment(Qt::AlignRight);
  connect(this, &QLineEdit::textEdited, this, &TNumberField::TextEdited);
}

std::optional<int> TNumberField::Value() const {
  bool ok = false;
  const qlonglong value = text().trimmed().toLongLong(&ok);
  if (!ok || value < m_minimum || value > m_maximum) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

void TNumberField::SetValue(int value) {
  setText(QString::number(value));
  ShowError(false);
}

QSize TNumberField::sizeHint() const {
  // Room for the longer end of the range and a sign.
  const QString widest = QString::number(std::max(std::abs(static_cast<qlonglong>(m_minimum)),
                                                  std::abs(static_cast<qlonglong>(m_maximum))));
  QSize size = QLineEdit::sizeHint();
  const int wanted = fontMetrics().horizontalAdvance(QStringLiteral("-") + widest) +
                     2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 12;
  size.setWidth(std::max(wanted, fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12));
  return size;
}

void TNumberField::TextEdited() {
  const std::optional<int> value = Value();
  ShowError(!value);
  if (value) {
    emit ValueEdited(*value);
  }
}

void TNumberField::ShowError(bool error) {
  if (m_error == error) {
    return;
  }
  m_error = error;
  QPalette colours = palette();
  if (error) {
    colours.setColor(QPalette::Text, QColor(Qt::red));
  } else {
    colours.setColor(QPalette::Text, QApplication::palette(this).color(QPalette::Text));
  }
  setPalette(colours);
}

}  // namespace platform
