/*
 * These are read-only document windows. TDocumentForm puts a toolbar with Close, Print and Save
 * above the content a subclass passes to Build. A single-shot timer runs the virtual Refresh
 * shortly after the window becomes active, so the document is rebuilt from the project.
 * TObjectInfoForm shows generated HTML for one object or for all objects; TTimeLineInfoForm fills
 * a text document for one time line and saves it as RTF or plain text. Both close themselves from
 * Refresh when their resource no longer exists.
 */
#include "behaviour/ui/Object_Info_Form.h"

#include "behaviour/Object_Info.h"
#include "model/Project.h"
#include "model/Support_Rtf.h"
#include "platform/Platform_Icons.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/Support_TextFile.h"
#include "platform/ui/Platform_Print.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace behaviour {

namespace {

// Milliseconds before the rebuild. Each activation restarts the single-shot timer, so a burst of
// activations gives one rebuild.
constexpr int kRebuildDelay = 50;
constexpr double kPrintMargin = 200.0;

// The toolbar pictures, in ApplyIcons' order. Lines use whatever pen the painter already has; only
// the brushes are set here.
void DrawClose(QPainter& p) {
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void DrawPrint(QPainter& p) {
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(QColor(150, 170, 200));
  p.drawRect(QRectF(1.5, 6.5, 13, 6));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void DrawSave(QPainter& p) {
  p.setBrush(QColor(90, 130, 210));
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  p.setBrush(QColor(250, 250, 250));
  p.drawRect(QRectF(4.5, 2.5, 7, 4));
}

// Shows an error naming the file, and returns false, when the write fails.
bool WriteFile(const QString& fileName, const QByteArray& bytes) {
  if (!platform::WriteWholeFile(fileName, bytes)) {
    platform::Ui::Current().Message(QStringLiteral("Failed to save the file %1.").arg(fileName),
                                    platform::Ui::MessageKind::Error);
    return false;
  }
  return true;
}

}  // namespace

TDocumentForm::TDocumentForm(QWidget* parent) : QWidget(parent) {
  m_rebuild = new QTimer(this);
  m_rebuild->setSingleShot(true);
  m_rebuild->setInterval(kRebuildDelay);
  // Connected through the base-class member, so the subclass's Refresh is the one that runs.
  connect(m_rebuild, &QTimer::timeout, this, &TDocumentForm::Refresh);
}

void TDocumentForm::Build(QWidget* content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar;
  // This order must match the drawings in ApplyIcons: close, print, save.
  m_tools = {
      bar->addAction(QStringLiteral("Close"), this, [this] { platform::CloseEditorWindow(this); }),
      bar->addAction(QStringLiteral("Print"), this, &TDocumentForm::PrintDocument),
      bar->addAction(QStringLiteral("Save"), this, &TDocumentForm::SaveDocument)};
  ApplyIcons();
  column->addWidget(bar);
  column->addWidget(content, 1);
}

void TDocumentForm::ApplyIcons() {
  const platform::Drawing drawings[] = {DrawClose, DrawPrint, DrawSave};
  for (std::size_t i = 0; i < m_tools.size(); ++i) {
    // The actions are null until Build runs, and a palette change can arrive before then.
    if (m_tools[i] != nullptr) {
      m_tools[i]->setIcon(platform::DrawnIcon(drawings[i]));
    }
  }
}

void TDocumentForm::PrintDocument() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) {
    PrintTo(printer);
  }
}

void TDocumentForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    m_rebuild->start();
  } else if (event->type() == QEvent::PaletteChange) {
    // The pictures keep their strokes on dark windows.
    ApplyIcons();
  }
}

TObjectInfoForm::TObjectInfoForm(const model::CProject& project, int object, QWidget* parent)
    : TDocumentForm(parent), m_project(project), m_object(object) {
  setObjectName(QStringLiteral("ObjectInfoForm"));
  m_browser = new QTextBrowser;
  m_browser->setObjectName(QStringLiteral("Document"));
  // Clicked links are not followed, so the browser keeps showing the generated document.
  m_browser->setOpenLinks(false);
  Build(m_browser);
  Refresh();
}

QSize TObjectInfoForm::sizeHint() const {
  // About 70 average characters wide and 30 lines tall.
  return {fontMetrics().averageCharWidth() * 70, fontMetrics().height() * 30};
}

void TObjectInfoForm::Refresh() {
  // A negative index stands for all objects, so only a real index can find its object gone.
  if (m_object >= 0 && !m_project.objects.Exists(m_object)) {
    platform::CloseEditorWindow(this);
    return;
  }
  setWindowTitle(m_object < 0
                     ? QStringLiteral("Information about all Objects")
                     : QStringLiteral("Information about: ") + m_project.objects.NameOf(m_object));
  m_html = m_object < 0 ? AllObjectsInformation(m_project) : ObjectInformation(m_project, m_object);
  // The scroll position is kept across setHtml, which would otherwise return to the top.
  const int scrolled = m_browser->verticalScrollBar()->value();
  m_browser->setHtml(m_html);
  m_browser->verticalScrollBar()->setValue(scrolled);
}

void TObjectInfoForm::SaveDocument() {
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Object Information"), QStringLiteral("Documents (*.html)"), QString());
  if (chosen && !chosen->isEmpty()) {
    // Saves the HTML from the last Refresh, with a UTF-8 byte order mark in front.
    WriteFile(*chosen, QByteArray("\xEF\xBB\xBF") + m_html.toUtf8());
  }
}

void TObjectInfoForm::PrintTo(QPrinter& printer) {
  m_browser->print(&printer);
}

TTimeLineInfoForm::TTimeLineInfoForm(const model::CProject& project, int timeline, QWidget* parent)
    : TDocumentForm(parent), m_project(project), m_timeline(timeline) {
  setObjectName(QStringLiteral("TimeLineInfoForm"));
  m_text = new QTextEdit;
  m_text->setObjectName(QStringLiteral("Document"));
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QTextEdit::NoWrap);
  Build(m_text);
  Refresh();
}

QSize TTimeLineInfoForm::sizeHint() const {
  return {fontMetrics().averageCharWidth() * 60, fontMetrics().height() * 30};
}

void TTimeLineInfoForm::Refresh() {
  if (!m_project.timelines.Exists(m_timeline)) {
    platform::CloseEditorWindow(this);
    return;
  }
  setWindowTitle(QStringLiteral("Information about: ") + m_project.timelines.NameOf(m_timeline));
  TimeLineInformation(m_project, m_timeline, *m_text->document());
}

void TTimeLineInfoForm::SaveDocument() {
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Time Line Information"),
      QStringLiteral("Documents (*.rtf);;Text Files (*.txt)"), QString());
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // A name without an extension gets ".rtf", so "notes" becomes "notes.rtf". Only a name ending in
  // ".txt", in any case, is saved as plain text with CRLF line ends; every other name is saved as
  // RTF.
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += QStringLiteral(".rtf");
  }
  if (fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    WriteFile(fileName,
              m_text->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
  } else {
    WriteFile(fileName, model::WriteRtf(*m_text->document()));
  }
}

void TTimeLineInfoForm::PrintTo(QPrinter& printer) {
  // PrintDocument takes the document by non-const reference; printing from the clone leaves the
  // shown document as it is.
  std::unique_ptr<QTextDocument> copy(m_text->document()->clone());
  platform::PrintDocument(*copy, printer, QStringLiteral("Vorzel Time Line"), kPrintMargin);
}

}  // namespace behaviour
