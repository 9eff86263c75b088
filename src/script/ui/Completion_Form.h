#pragma once

#include "script/Code_Completion.h"

#include <QFrame>
#include <QWidget>

#include <vector>

class QScrollBar;

namespace model {
class CProject;
}

namespace script {

// The completion list: rows of a kind label (in its colour class), the name in bold and its
// arguments; the selected row in white on navy. A click selects a row and accepts it.
class THelpList : public QWidget {
  Q_OBJECT

 public:
  explicit THelpList(QWidget* parent = nullptr);

  // Rebuilds the rows for `prefix`, the first selected.
  void CreateList(const QString& prefix, const model::CProject& project);
  void Clear();
  const std::vector<RHelp>& Items() const { return m_items; }
  const QString& Prefix() const { return m_prefix; }
  int Selected() const { return m_selline; }
  void Up();
  void Down();
  // The name of the selected row; empty without rows.
  QString SelectedName() const;

 signals:
  void Accepted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void UpdateScrollBar();
  void ShowSelected();
  int RowAt(int y) const;

  QScrollBar* m_scrollbar = nullptr;
  int m_lineheight = 16;
  int m_visitems = 1;
  int m_selline = 0;
  QString m_prefix;
  std::vector<RHelp> m_items;
};

// The frame that holds the completion list. It is a child of the editor's window, not a window
// of its own (some desktops ignore where a program puts its own windows), and it keeps inside
// that window. Its size is the preferences' ComplWidth and ComplHeight, stored when the user
// resizes it.
class TCompletionForm : public QFrame {
  Q_OBJECT

 public:
  explicit TCompletionForm(QWidget* host);

  // Shows the names that begin with `prefix` below `at` (in the host's coordinates), or above
  // it where the host has no room below; hides when nothing or only the prefix itself is left.
  void Completion_Show(const QString& prefix, QPoint at, const model::CProject& project);
  void Completion_Hide();
  bool Completion_IsShown() const { return isVisible(); }
  void Completion_Up() { m_list->Up(); }
  void Completion_Down() { m_list->Down(); }
  QString Completion_Get() const { return m_list->SelectedName(); }
  THelpList& List() { return *m_list; }

 signals:
  void Accepted();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  THelpList* m_list = nullptr;
  QWidget* m_grip = nullptr;
  // Set while the form sizes itself, so that only the user's resizing is stored.
  bool m_placing = false;
};

}  // namespace script
