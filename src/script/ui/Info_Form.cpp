/*
 * Shows an information window whose lines come from the content's line function, and lets the user
 * refresh, save or print them. Clicks on lines that lead somewhere are reported. The constructor
 * builds the tool bar, the optional hint and a fixed-pitch list, then calls Refresh, which fills
 * m_lines and the list together so that row n of the list is always m_lines[n]. The click handler,
 * SaveLines and PrintTo all read m_lines, so they use exactly what the list shows, cut to
 * kMaxInfoLines. The two hand-drawn icons follow the palette through changeEvent.
 */
#include "script/ui/Info_Form.h"

#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_Print.h"
#include "platform/ui/Platform_Widgets.h"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace script {

namespace {

// Printed margins, in the printer's own units.
constexpr double kPrintMargin = 200.0;
// The list opens this many lines high and at most this many characters wide, as wide as the
// longest of the first lines.
constexpr int kOpenLines = 24;
// The open width is never below this many average characters, even when every line is short.
constexpr int kMinColumns = 40;
constexpr int kOpenColumns = 80;
// Only this many first rows are measured for the width, so a long list costs no more to size than
// a short one.
constexpr int kMeasuredLines = 200;

// The printer of the tool bar, drawn in the palette's text colour so it shows on dark windows too.
QIcon PrinterIcon(const QPalette& palette) {
  // The icon is painted once into a 32 by 32 transparent pixmap, so its colours are fixed at that
  // moment; this is why changeEvent paints it again.
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.color(QPalette::WindowText), 2));
  painter.setBrush(palette.color(QPalette::Base));
  painter.drawRect(QRectF(9, 3, 14, 10));  // the paper going in
  painter.setBrush(palette.color(QPalette::Mid));
  // The printer's body, a rounded box between the paper going in and the page coming out.
  painter.drawRoundedRect(QRectF(3, 12, 26, 12), 3, 3);
  painter.setBrush(palette.color(QPalette::Base));
  painter.drawRect(QRectF(9, 19, 14, 10));  // the printed page
  painter.drawLine(QPointF(12, 23), QPointF(20, 23));
  painter.drawLine(QPointF(12, 26), QPointF(18, 26));
  return QIcon(picture);
}

// The cross of Close, in the same ink.
QIcon CloseIcon(const QPalette& palette) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.color(QPalette::WindowText), 3.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(8, 8), QPointF(24, 24));
  painter.drawLine(QPointF(24, 8), QPointF(8, 24));
  return QIcon(picture);
}

}  // namespace

TInfoForm::TInfoForm(RInfoContent content, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)) {
  setWindowTitle(m_content.title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  m_bar = new QToolBar(this);
  QToolBar* bar = m_bar;
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_close = bar->addAction(CloseIcon(palette()), QStringLiteral("Close"), this,
                           [this] { platform::CloseEditorWindow(this); });
  m_close->setToolTip(QStringLiteral("Close the window"));
  QAction* refresh = bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                    QStringLiteral("Refresh"), this, &TInfoForm::Refresh);
  refresh->setToolTip(QStringLiteral("Compute the lines again"));
  QAction* save = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                 QStringLiteral("Save..."), this, &TInfoForm::SaveLines);
  save->setToolTip(QStringLiteral("Save the lines to a file"));
  m_print = bar->addAction(PrinterIcon(palette()), QStringLiteral("Print..."), this,
                           &TInfoForm::PrintLines);
  m_print->setToolTip(QStringLiteral("Print the lines"));
  layout->addWidget(bar);

  m_hint = platform::PlainLabel(m_content.hint);
  m_hint->setContentsMargins(6, 4, 6, 4);
  // An empty hint is hidden, and sizeHint then leaves its height out.
  m_hint->setVisible(!m_content.hint.isEmpty());
  layout->addWidget(m_hint);

  m_list = new QListWidget(this);
  // A fixed-pitch font keeps columns inside the lines aligned; the same font is measured in
  // sizeHint and handed to saving and printing.
  m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Long lines stay whole and scroll sideways instead of ending in an ellipsis.
  m_list->setTextElideMode(Qt::ElideNone);
  layout->addWidget(m_list, 1);
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = m_list->row(item);
    // Only rows inside m_lines whose kind is zero or more emit LineClicked; a line with a negative
    // kind is text only.
    if (row >= 0 && static_cast<std::size_t>(row) < m_lines.size() && m_lines[row].kind >= 0) {
      emit LineClicked(m_lines[static_cast<std::size_t>(row)]);
    }
  });

  // Called last, once the list exists, so the window opens already filled.
  Refresh();
}

QSize TInfoForm::sizeHint() const {
  const QFontMetrics metrics(m_list->font());
  const int column = metrics.averageCharWidth();
  int widest = 0;
  for (int row = 0; row < m_list->count() && row < kMeasuredLines; ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(m_list->item(row)->text()));
  }
  // Four spare characters are added, then the result is clamped to 40..80 columns. With an average
  // width of 8 pixels, a widest line of 200 gives 232, which is raised to 320; one of 900 gives
  // 932, which is cut to 640.
  const int width = std::clamp(widest + 4 * column, kMinColumns * column, kOpenColumns * column);
  const int bars =
      m_bar->sizeHint().height() + (m_hint->isHidden() ? 0 : m_hint->sizeHint().height());
  // Never narrower than the tool bar, so no button is cut off. The height is the bars, plus 24
  // lines of the list font, plus the list's frame on both sides.
  return {std::max(width, m_bar->sizeHint().width()),
          bars + metrics.height() * kOpenLines + 2 * m_list->frameWidth()};
}

void TInfoForm::changeEvent(QEvent* event) {
  // Only the two painted icons need this; the reload and save icons come from the style.
  if (event->type() == QEvent::PaletteChange) {
    m_close->setIcon(CloseIcon(palette()));
    m_print->setIcon(PrinterIcon(palette()));
  }
  QWidget::changeEvent(event);
}

void TInfoForm::Refresh() {
  // lines is called anew on each refresh, so the content is recomputed, not cached.
  m_lines = m_content.lines();
  if (m_lines.size() > kMaxInfoLines) {
    // Cut before the list is filled, so the list, the click handler, saving and printing all share
    // the same shortened lines.
    m_lines.resize(kMaxInfoLines);
  }
  m_list->clear();
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(m_lines.size()));
  for (const RInfoLine& line : m_lines) {
    texts.push_back(line.text);
  }
  // All rows are added in one call after the clear, rather than one by one.
  m_list->addItems(texts);
}

void TInfoForm::SaveLines() {
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Information"), InfoFileFilter(), QString());
  // A cancelled dialog or an empty name saves nothing.
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // Only the last part of the path is checked, so a dot in a folder name does not count as an
  // extension: "notes" becomes "notes.rtf", and "notes.txt" stays as it is.
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += QStringLiteral(".rtf");
  }
  SaveInfoLines(fileName, m_lines, m_list->font());
}

void TInfoForm::PrintLines() {
  // High resolution gives the printer fine units, and kPrintMargin is counted in those units.
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) {
    // Nothing is printed when the dialog is cancelled.
    PrintTo(printer);
  }
}

void TInfoForm::PrintTo(QPrinter& printer) const {
  QTextDocument document;
  document.setDefaultFont(m_list->font());
  // InfoText joins the lines; they are decoded from UTF-8 and set as plain text in the list's
  // font.
  document.setPlainText(QString::fromUtf8(InfoText(m_lines)));
  platform::PrintDocument(document, printer, QStringLiteral("Vorzel Info"), kPrintMargin);
}

}  // namespace script
