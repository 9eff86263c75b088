/*
 * Lays a QTextDocument out at the printer's page size and paints it one page at a time, shifting
 * the painter so that each page's slice lands at the printable origin.
 */
#include "platform/ui/Platform_Print.h"

#include "platform/Platform_Ui.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

namespace platform {

bool PrintDocument(QTextDocument& document, QPrinter& printer, const QString& title,
                   double margin) {
  printer.setDocName(title);
  // The margin comes in device units: at 600 dpi, a margin of 300 becomes 36 points.
  const double points = margin * 72.0 / printer.resolution();
  printer.setPageMargins(QMarginsF(points, points, points, points), QPageLayout::Point);
  QPainter painter;
  if (!painter.begin(&printer)) {
    Ui::Current().Message(QStringLiteral("Failed to start printing."), Ui::MessageKind::Error);
    return false;
  }
  document.documentLayout()->setPaintDevice(&printer);
  document.setDocumentMargin(0);
  const QSizeF page(printer.width(), printer.height());
  document.setPageSize(page);
  for (int number = 0; number < document.pageCount(); ++number) {
    if (number > 0) {
      printer.newPage();
    }
    painter.save();
    // The shift and the clip move together: page 2 paints document y from 2h to 3h at painter y 0.
    painter.translate(0, -number * page.height());
    document.drawContents(&painter, QRectF(QPointF(0, number * page.height()), page));
    painter.restore();
  }
  return true;
}

}  // namespace platform
