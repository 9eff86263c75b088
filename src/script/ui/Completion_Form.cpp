/*
 * Shows the completion list as a boxed frame inside the editor's host widget rather than as a
 * window of its own. TCompletionForm places and sizes the frame. Its child THelpList builds the
 * entries for a prefix, paints them in rows and keeps the selected row visible through its own
 * scroll bar. Only resizes the user makes with the corner grip are saved as the preferred list
 * size.
 */
#include "script/ui/Completion_Form.h"

#include "platform/Platform_Preferences.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace script {

namespace {

constexpr int kLabelX = 4;
constexpr int kGripSize = 12;
constexpr int kNameX = 80;
constexpr int kTop = 2;

// The corner by which the user resizes the list's frame, which is no window of its own.
class TCornerGrip : public QWidget {
 public:
  explicit TCornerGrip(QWidget* frame) : QWidget(frame) {
    setCursor(Qt::SizeFDiagCursor);
    resize(kGripSize, kGripSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // Draws three diagonal strokes, at 3, 7 and 11 pixels from the corner.
    for (int d = 3; d < kGripSize; d += 4) {
      painter.drawLine(width() - 1, height() - 1 - d, width() - 1 - d, height() - 1);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Global positions are used because the grip moves with the frame as it resizes, which would
    // shift local coordinates under the mouse.
    m_start = event->globalPosition().toPoint();
    m_size = parentWidget()->size();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) {
      const QPoint delta = event->globalPosition().toPoint() - m_start;
      // The frame never shrinks below 80 by 40 pixels.
      parentWidget()->resize(std::max(m_size.width() + delta.x(), 80),
                             std::max(m_size.height() + delta.y(), 40));
    }
  }

 private:
  QPoint m_start;
  QSize m_size;
};

}  // namespace

THelpList::THelpList(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  m_scrollbar = new QScrollBar(Qt::Vertical, this);
  connect(m_scrollbar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void THelpList::CreateList(const QString& prefix, const model::CProject& project) {
  m_prefix = prefix;
  m_items = CompletionList(prefix, project);
  m_selline = 0;
  m_scrollbar->setValue(0);
  UpdateScrollBar();
  update();
}

void THelpList::Clear() {
  m_prefix.clear();
  m_items.clear();
  m_selline = 0;
  UpdateScrollBar();
}

void THelpList::Up() {
  m_selline = std::max(m_selline - 1, 0);
  ShowSelected();
}

void THelpList::Down() {
  // With no items the upper bound is 0, so the selection stays at 0.
  m_selline = std::clamp(m_selline + 1, 0, std::max(static_cast<int>(m_items.size()) - 1, 0));
  ShowSelected();
}

QString THelpList::SelectedName() const {
  return m_selline < static_cast<int>(m_items.size())
             ? m_items[static_cast<std::size_t>(m_selline)].name
             : QString();
}

void THelpList::ShowSelected() {
  int position = m_scrollbar->value();
  if (m_selline < position) {
    position = m_selline;
  } else if (m_selline >= position + m_visitems - 1) {
    position = std::max(m_selline - m_visitems + 1, 0);
  }
  m_scrollbar->setValue(position);
  update();
}

void THelpList::UpdateScrollBar() {
  m_lineheight = fontMetrics().height() + 1;
  m_visitems = std::max(height() / m_lineheight, 1);
  const int count = static_cast<int>(m_items.size());
  m_scrollbar->setEnabled(count > m_visitems);
  // With 25 items and 10 visible rows, the range is 0 to 15, so the last item can reach the bottom
  // row.
  m_scrollbar->setRange(0, std::max(count - m_visitems, 0));
  m_scrollbar->setPageStep(m_visitems);
  const int width = m_scrollbar->sizeHint().width();
  m_scrollbar->setGeometry(this->width() - width, 0, width, height());
}

void THelpList::resizeEvent(QResizeEvent* event) {
  UpdateScrollBar();
  QWidget::resizeEvent(event);
}

int THelpList::RowAt(int y) const {
  // With rows 15 pixels high, y at 47 and the list scrolled by 5, this gives (47 - 2) / 15 + 5 =
  // row 8. Clicks below the items land on the last one.
  const int row = (y - kTop) / m_lineheight + m_scrollbar->value();
  return std::clamp(row, 0, std::max(static_cast<int>(m_items.size()) - 1, 0));
}

void THelpList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int width = this->width() - m_scrollbar->width();
  painter.fillRect(rect(), Qt::white);
  QFont bold = font();
  bold.setBold(true);
  const platform::Preferences& prefs = platform::Preferences::Current();
  const int first = m_scrollbar->value();
  // Paints one row past the visible count so a partly shown bottom row is filled; an empty list
  // gives -1 and paints nothing.
  const int last = std::min(first + m_visitems, static_cast<int>(m_items.size()) - 1);
  const int ascent = fontMetrics().ascent();
  for (int i = first; i <= last; ++i) {
    const RHelp& item = m_items[static_cast<std::size_t>(i)];
    const int y = (i - first) * m_lineheight + kTop;
    const bool selected = i == m_selline;
    if (selected) {
      painter.fillRect(0, y, width, m_lineheight, QColor(0, 0, 128));
    }
    painter.setFont(font());
    painter.setPen(selected ? QColor(Qt::white)
                            : prefs.CodeColor[static_cast<std::size_t>(item.col)].ToQColor());
    painter.drawText(kLabelX, y + ascent, item.kind);
    painter.setPen(selected ? Qt::white : Qt::black);
    painter.setFont(bold);
    painter.drawText(kNameX, y + ascent, item.name);
    const int nameWidth = QFontMetrics(bold).horizontalAdvance(item.name);
    painter.setFont(font());
    painter.drawText(kNameX + 2 + nameWidth, y + ascent, item.args);
  }
}

void THelpList::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !m_items.empty()) {
    m_selline = RowAt(static_cast<int>(event->position().y()));
    update();
  }
}

void THelpList::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && !m_items.empty()) {
    m_selline = RowAt(static_cast<int>(event->position().y()));
    ShowSelected();
  }
}

void THelpList::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the list keeps the selection without accepting.
  if (event->button() == Qt::LeftButton && !m_items.empty() &&
      rect().contains(event->position().toPoint())) {
    emit Accepted();
  }
}

void THelpList::wheelEvent(QWheelEvent* event) {
  if (m_scrollbar->isEnabled()) {
    // Each wheel event moves one step, whatever the size of its delta.
    const int steps = event->angleDelta().y() > 0 ? -1 : 1;
    m_scrollbar->setValue(m_scrollbar->value() + steps * m_scrollbar->singleStep());
  }
}

TCompletionForm::TCompletionForm(QWidget* host) : QFrame(host) {
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  m_list = new THelpList(this);
  layout->addWidget(m_list);
  m_grip = new TCornerGrip(this);
  connect(m_list, &THelpList::Accepted, this, &TCompletionForm::Accepted);
  hide();
}

void TCompletionForm::Completion_Show(const QString& prefix, QPoint at,
                                      const model::CProject& project) {
  // Rebuilds only when the prefix changes, so moving through an unchanged list keeps the
  // selection.
  if (prefix != m_list->Prefix()) {
    m_list->CreateList(prefix, project);
  }
  const std::vector<RHelp>& items = m_list->Items();
  // Hides when there is nothing to offer: there are no entries, or the single entry is the word
  // already typed.
  if (items.empty() || (items.size() == 1 && items.front().name == prefix)) {
    Completion_Hide();
    return;
  }
  const platform::Preferences& prefs = platform::Preferences::Current();
  QWidget* host = parentWidget();
  // The preferred size is capped to the host, and x is pulled left so the frame stays inside it.
  const int width = std::min(prefs.ComplWidth, host->width());
  const int height = std::min(prefs.ComplHeight, host->height());
  int x = std::max(at.x(), 0);
  int y = std::max(at.y(), 0);
  if (x + width > host->width()) {
    x = host->width() - width;
  }
  // Where there is no room below the word, the list opens above it.
  if (y + height > host->height()) {
    // Moves y up by the list's height plus 20 pixels. In a host 300 high with a list 150 high, y
    // at 200 becomes 30.
    y = std::max(y - height - 20, 0);
  }
  // Marks this resize as placement, so resizeEvent does not save the host-capped size as the
  // preference.
  m_placing = true;
  setGeometry(x, y, width, height);
  m_placing = false;
  raise();
  show();
}

void TCompletionForm::Completion_Hide() {
  // Also clears the prefix, so the next show with a non-empty prefix builds a fresh list.
  m_list->Clear();
  hide();
}

void TCompletionForm::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  m_grip->move(width() - m_grip->width(), height() - m_grip->height());
  m_grip->raise();
  if (!m_placing && isVisible()) {
    platform::Preferences& prefs = platform::Preferences::Current();
    prefs.ComplWidth = width();
    prefs.ComplHeight = height();
  }
}

}  // namespace script
