#include "script/ui/Info_Form.h"

#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAbstractTextDocumentLayout>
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

namespace script {

namespace {

// Printed margins, in the printer's own units.
constexpr double kPrintMargin = 200.0;
// The list opens this many lines high and characters wide, when they are there to show.
constexpr int kOpenLines = 24;
constexpr int kOpenColumns = 80;

}  // namespace

TInfoForm::TInfoForm(RInfoContent content, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)) {
  setWindowTitle(m_content.title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* close =
      bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"),
                     this, [this] { platform::CloseEditorWindow(this); });
  close->setToolTip(QStringLiteral("Close the window"));
  QAction* refresh = bar->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                    QStringLiteral("Refresh"), this, &TInfoForm::Refresh);
  refresh->setToolTip(QStringLiteral("Compute the lines again"));
  QAction* save = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                 QStringLiteral("Save..."), this, &TInfoForm::SaveLines);
  save->setToolTip(QStringLiteral("Save the lines to a file"));
  QAction* print = bar->addAction(QIcon::fromTheme(QStringLiteral("document-print")),
                                  QStringLiteral("Print..."), this, &TInfoForm::PrintLines);
  print->setToolTip(QStringLiteral("Print the lines"));
  layout->addWidget(bar);

  m_hint = platform::PlainLabel(m_content.hint);
  m_hint->setContentsMargins(6, 4, 6, 4);
  m_hint->setVisible(!m_content.hint.isEmpty());
  layout->addWidget(m_hint);

  m_list = new QListWidget(this);
  m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setTextElideMode(Qt::ElideNone);
  layout->addWidget(m_list, 1);
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = m_list->row(item);
    if (row >= 0 && static_cast<std::size_t>(row) < m_lines.size() && m_lines[row].kind >= 0) {
      emit LineClicked(m_lines[static_cast<std::size_t>(row)]);
    }
  });

  Refresh();
  const QFontMetrics metrics(m_list->font());
  m_list->setMinimumSize(metrics.averageCharWidth() * 30, metrics.height() * 6);
  int widest = 0;
  for (int row = 0; row < m_list->count() && row < kOpenLines * 8; ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(m_list->item(row)->text()));
  }
  const int width =
      std::clamp(widest + 4 * metrics.averageCharWidth(), metrics.averageCharWidth() * 40,
                 metrics.averageCharWidth() * kOpenColumns);
  resize(std::max(width, bar->sizeHint().width()), metrics.height() * kOpenLines);
}

void TInfoForm::Refresh() {
  m_lines = m_content.lines();
  if (m_lines.size() > kMaxInfoLines) {
    m_lines.resize(kMaxInfoLines);
  }
  m_list->clear();
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(m_lines.size()));
  for (const RInfoLine& line : m_lines) {
    texts.push_back(line.text);
  }
  m_list->addItems(texts);
}

void TInfoForm::SaveLines() {
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Information"), InfoFileFilter(), QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += QStringLiteral(".rtf");
  }
  SaveInfoLines(fileName, m_lines, m_list->font());
}

void TInfoForm::PrintLines() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) {
    PrintTo(printer);
  }
}

void TInfoForm::PrintTo(QPrinter& printer) const {
  printer.setDocName(QStringLiteral("Vorzel Info"));
  const double margin = kPrintMargin * 72.0 / printer.resolution();
  printer.setPageMargins(QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
  QPainter painter;
  if (!painter.begin(&printer)) {
    platform::Ui::Current().Message(QStringLiteral("Failed to start printing."),
                                    platform::Ui::MessageKind::Error);
    return;
  }
  QTextDocument document;
  document.documentLayout()->setPaintDevice(&printer);
  document.setDefaultFont(m_list->font());
  document.setDocumentMargin(0);
  const QSizeF page(printer.width(), printer.height());
  document.setPageSize(page);
  document.setPlainText(QString::fromUtf8(InfoText(m_lines)));
  for (int number = 0; number < document.pageCount(); ++number) {
    if (number > 0) {
      printer.newPage();
    }
    painter.save();
    painter.translate(0, -number * page.height());
    document.drawContents(&painter, QRectF(QPointF(0, number * page.height()), page));
    painter.restore();
  }
}

}  // namespace script
