#include "behaviour/ui/Action_Palette.h"

#include "behaviour/Action_Library.h"
#include "behaviour/ui/Action_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace behaviour {

namespace {

// Space around the grid, so that the first row's bevels and a leading label's text do not touch
// the tab's edge.
constexpr int kSheetMargin = 4;
constexpr int kLabelHeight = 16;
// A label's caption is centred on its line, which lies 6 pixels below the label's top.
constexpr int kLabelTextHeight = 13;
constexpr int kLabelTextPixels = 11;

// The palette is white in every colour scheme, so what is drawn on it keeps dark ink.
const QColor kSheetColor(Qt::white);
const QColor kLabelInk(40, 40, 48);
const QColor kLabelLine(150, 150, 158);

// One action's button: its library picture in a small bevel. A press that moves away starts a
// drag of the action instead of a click.
class TPaletteButton final : public QAbstractButton {
 public:
  TPaletteButton(const TPaletteItem& item, QWidget* parent)
      : QAbstractButton(parent), m_libid(item.libid), m_actid(item.actid) {
    if (item.image != nullptr) {
      // A copy: the library's picture goes when the libraries reload, before this button does.
      m_image = *item.image;
    }
    setToolTip(platform::PlainToolTip(item.text, kHintWidth));
    setAccessibleName(item.text);
    setAttribute(Qt::WA_Hover);
    // A tool palette: dozens of buttons would make Tab crawl through every one of them.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
  }

  QSize sizeHint() const override { return {kPaletteButton, kPaletteButton}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool sunk = isDown();
    const QRect r = rect();
    p.fillRect(r, sunk                               ? QColor(206, 216, 232)
                  : testAttribute(Qt::WA_UnderMouse) ? QColor(228, 238, 252)
                                                     : QColor(242, 242, 244));
    const QColor light(Qt::white);
    const QColor dark(128, 128, 136);
    p.setPen(sunk ? dark : light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(sunk ? light : dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const int shift = sunk ? 1 : 0;
    p.drawImage(QPoint(shift, shift), m_image);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      m_pressAt = event->position().toPoint();
      m_pressed = true;
    }
    QAbstractButton::mousePressEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (m_pressed && (event->buttons() & Qt::LeftButton) != 0 &&
        (event->position().toPoint() - m_pressAt).manhattanLength() >=
            QApplication::startDragDistance()) {
      m_pressed = false;
      // No click once the drag has started: the release belongs to the drop.
      setDown(false);
      const QPointer<TPaletteButton> alive(this);
      auto* drag = new QDrag(this);
      drag->setMimeData(ActionMimeData(m_libid, m_actid));
      if (!m_image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(m_image));
        drag->setHotSpot(m_pressAt);
      }
      drag->exec(Qt::CopyAction);
      // The libraries may have been reloaded during the drag, which rebuilds the palette.
      if (alive) {
        update();
      }
      return;
    }
    QAbstractButton::mouseMoveEvent(event);
  }

 private:
  int m_libid;
  int m_actid;
  QImage m_image;
  QPoint m_pressAt;
  bool m_pressed = false;
};

// A caption row: a line across the tab with the library's caption over it.
class TPaletteLabel final : public QWidget {
 public:
  TPaletteLabel(const TPaletteItem& item, int lineOffset, QWidget* parent)
      : QWidget(parent), m_text(item.text), m_textX(item.x), m_lineOffset(lineOffset) {
    setAccessibleName(item.text);
    QFont small = font();
    small.setPixelSize(kLabelTextPixels);
    setFont(small);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(kLabelLine);
    p.drawLine(0, m_lineOffset, width() - 1, m_lineOffset);
    const QRect room(m_textX, m_lineOffset - kLabelTextHeight / 2, width() - m_textX,
                     kLabelTextHeight);
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, room.width());
    QRect box = fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
    box.setTop(room.top());
    box.setBottom(room.bottom());
    p.fillRect(box, kSheetColor);
    p.setPen(kLabelInk);
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
  }

 private:
  QString m_text;
  int m_textX;
  int m_lineOffset;
};

QPalette SheetPalette(QPalette palette) {
  palette.setColor(QPalette::Window, kSheetColor);
  palette.setColor(QPalette::Base, kSheetColor);
  return palette;
}

// One tab: the laid-out items on a white sheet that scrolls when the tab is shorter.
QWidget* PalettePage(const TPaletteTab& tab, TActionPalette* palette) {
  int top = 0;
  int bottom = 0;
  for (const TPaletteItem& item : tab.items) {
    top = std::min(top, item.y);
    const int height = item.kind == TPaletteItem::Kind::Button ? item.width : kLabelHeight;
    bottom = std::max(bottom, item.y + height);
  }
  // A label in the first row lies above the grid's top.
  const QPoint origin(kSheetMargin, kSheetMargin - top);

  auto* sheet = new QWidget;
  sheet->setObjectName(QStringLiteral("PaletteSheet"));
  sheet->setAutoFillBackground(true);
  sheet->setPalette(SheetPalette(sheet->palette()));
  for (const TPaletteItem& item : tab.items) {
    if (item.kind == TPaletteItem::Kind::Button) {
      auto* button = new TPaletteButton(item, sheet);
      button->move(origin + QPoint(item.x, item.y));
      QObject::connect(button, &QAbstractButton::clicked, palette,
                       [palette, libid = item.libid, actid = item.actid] {
                         emit palette->ActionClicked(libid, actid);
                       });
    } else {
      auto* label = new TPaletteLabel(item, item.lineY - item.y, sheet);
      label->setGeometry(origin.x(), origin.y() + item.y, item.width, kLabelHeight);
    }
  }
  const int gridWidth = kPaletteCell * (kPaletteColumns - 1) + kPaletteButton;
  sheet->setFixedSize(origin.x() + std::max(gridWidth, kPaletteLineWidth) + kSheetMargin,
                      origin.y() + bottom + kSheetMargin);

  auto* page = new QScrollArea;
  page->setFrameShape(QFrame::NoFrame);
  page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page->setWidget(sheet);
  page->viewport()->setAutoFillBackground(true);
  page->viewport()->setPalette(SheetPalette(page->viewport()->palette()));
  // Never narrower than the grid: a tab that scrolls does so downwards only.
  page->setMinimumWidth(sheet->width() + page->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  return page;
}

}  // namespace

QMimeData* ActionMimeData(int libid, int actid) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kActionMimeType),
                QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                    QByteArray::number(libid) + ' ' + QByteArray::number(actid));
  return data;
}

std::optional<std::pair<int, int>> ActionFromMimeData(const QMimeData* data) {
  const QString type = QString::fromLatin1(kActionMimeType);
  if (data == nullptr || !data->hasFormat(type)) {
    return std::nullopt;
  }
  const QList<QByteArray> parts = data->data(type).split(' ');
  if (parts.size() != 3) {
    return std::nullopt;
  }
  bool pidOk = false;
  bool libOk = false;
  bool actOk = false;
  const qint64 pid = parts[0].toLongLong(&pidOk);
  const int libid = parts[1].toInt(&libOk);
  const int actid = parts[2].toInt(&actOk);
  if (!pidOk || !libOk || !actOk || pid != QCoreApplication::applicationPid()) {
    return std::nullopt;
  }
  return std::pair{libid, actid};
}

TActionPalette::TActionPalette(const CLibraryTable& table, bool advancedMode, QWidget* parent)
    : QWidget(parent), m_table(table), m_advanced(advancedMode) {
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("ActionPages"));
  // Side tabs: the grid is narrow, and a library's caption reads in full beside it.
  m_tabs->setTabPosition(QTabWidget::East);
  // Every caption in full: libraries with the same first letters would look alike shortened,
  // and the scroll buttons of side tabs are too small to hit. The palette is as tall as its tabs.
  m_tabs->setUsesScrollButtons(false);
  m_tabs->setElideMode(Qt::ElideNone);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tabs);
  connect(m_tabs, &QTabWidget::currentChanged, this, &TActionPalette::TabChanged);
  connect(&LibraryNotifier(), &CLibraryNotifier::Reloaded, this, &TActionPalette::Rebuild);
  Rebuild();
}

void TActionPalette::Rebuild() {
  m_building = true;
  while (m_tabs->count() > 0) {
    const int last = m_tabs->count() - 1;
    QWidget* page = m_tabs->widget(last);
    m_tabs->removeTab(last);
    // Later: the rebuild may come while a button of the page is dragging.
    page->hide();
    page->deleteLater();
  }
  for (const TPaletteTab& tab : ActionPaletteLayout(m_table, m_advanced)) {
    // Library captions are not the program's texts: an ampersand in one is no mnemonic.
    QString caption = tab.caption;
    m_tabs->addTab(PalettePage(tab, this), caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
  }
  SelectStoredTab();
  m_building = false;
}

// A stored tab past the last is the last, one before the first the first; the preference is
// corrected to the tab shown. With no tabs there is nothing to correct it to.
void TActionPalette::SelectStoredTab() {
  const int count = m_tabs->count();
  if (count == 0) {
    return;
  }
  std::int32_t& stored = platform::Preferences::Current().DefaultObjectTab;
  stored = std::clamp<std::int32_t>(stored, 1, count);
  m_tabs->setCurrentIndex(stored - 1);
}

void TActionPalette::TabChanged(int index) {
  if (!m_building && index >= 0) {
    platform::Preferences::Current().DefaultObjectTab = index + 1;
  }
}

}  // namespace behaviour
