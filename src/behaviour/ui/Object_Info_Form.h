#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QAction;
class QPrinter;
class QTextBrowser;
class QTextEdit;
class QTimer;

namespace model {
class CProject;
}

namespace behaviour {

// What both information windows share: a document made anew 50 ms after each activation, and a
// tool bar that closes, prints (after the print dialog) and saves it.
class TDocumentForm : public QWidget {
  Q_OBJECT

 public:
  explicit TDocumentForm(QWidget* parent = nullptr);

  // Makes the document anew; the window closes when what it shows is gone.
  virtual void Refresh() = 0;
  // Asks for a file and writes the document to it.
  virtual void SaveDocument() = 0;
  virtual void PrintTo(QPrinter& printer) = 0;
  void PrintDocument();

 protected:
  // The tool bar above `content`; the derived window calls it once.
  void Build(QWidget* content);
  void changeEvent(QEvent* event) override;

 private:
  void ApplyIcons();

  QTimer* m_rebuild = nullptr;
  std::array<QAction*, 3> m_tools{};
};

// The "Object Information" window: what one object (or every object, for index -1) is and does.
// Its document is HTML and is saved as such.
class TObjectInfoForm : public TDocumentForm {
  Q_OBJECT

 public:
  TObjectInfoForm(const model::CProject& project, int object, QWidget* parent = nullptr);

  int Object() const { return m_object; }
  void Refresh() override;
  QString Html() const { return m_html; }
  // UTF-8 with a byte-order mark.
  void SaveDocument() override;
  void PrintTo(QPrinter& printer) override;
  QSize sizeHint() const override;

 private:
  const model::CProject& m_project;
  int m_object;
  QString m_html;
  QTextBrowser* m_browser = nullptr;
};

// The "Time Line Information" window: a time line's moments and actions as a read-only rich
// text without wrapping, saved as rich text, or as plain text for a name ending in ".txt".
class TTimeLineInfoForm : public TDocumentForm {
  Q_OBJECT

 public:
  TTimeLineInfoForm(const model::CProject& project, int timeline, QWidget* parent = nullptr);

  int TimeLine() const { return m_timeline; }
  void Refresh() override;
  const QTextEdit& Text() const { return *m_text; }
  void SaveDocument() override;
  void PrintTo(QPrinter& printer) override;
  QSize sizeHint() const override;

 private:
  const model::CProject& m_project;
  int m_timeline;
  QTextEdit* m_text = nullptr;
};

}  // namespace behaviour
