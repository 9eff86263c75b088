#pragma once

#include <QString>

class QPrinter;
class QTextDocument;

namespace platform {

// Prints `document` on `printer` page by page, titled `title`, with margins of `margin` printer
// units on every side. The document is laid out for the printer (its page size changes). Says
// "Failed to start printing." through the Ui and returns false when the printer cannot start.
bool PrintDocument(QTextDocument& document, QPrinter& printer, const QString& title, double margin);

}  // namespace platform
