#pragma once

#include "script/project/Info_Windows.h"

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QPrinter;
class QToolBar;

namespace script {

// An information window: a tool bar (close, refresh, save, print), the hint, and the lines in a
// read-only list. A click on a line that leads somewhere gives LineClicked; the owner opens it.
class TInfoForm : public QWidget {
  Q_OBJECT

 public:
  explicit TInfoForm(RInfoContent content, QWidget* parent = nullptr);

  // Computes the lines anew; the window shows at most kMaxInfoLines of them.
  void Refresh();
  const RInfoLines& Lines() const { return m_lines; }
  // Wide enough for the lines up to about 80 characters, about 24 lines high.
  QSize sizeHint() const override;

  // Asks for a file and saves the lines to it.
  void SaveLines();
  // Asks for a printer and prints the lines.
  void PrintLines();
  // Prints the lines on `printer` with margins of 200 of its units, titled "Vorzel Info".
  void PrintTo(QPrinter& printer) const;

 signals:
  void LineClicked(const script::RInfoLine& line);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  RInfoContent m_content;
  RInfoLines m_lines;
  QToolBar* m_bar = nullptr;
  QAction* m_close = nullptr;
  QAction* m_print = nullptr;
  QLabel* m_hint = nullptr;
  QListWidget* m_list = nullptr;
};

}  // namespace script
