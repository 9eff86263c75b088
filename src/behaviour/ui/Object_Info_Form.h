#pragma once

#include <QString>
#include <QWidget>

class QPrinter;
class QTextBrowser;
class QTextEdit;
class QTimer;

namespace model {
class CProject;
}

namespace behaviour {

// The "Object Information" window: what one object (or every object, for index -1) is and does,
// as a document that is made anew 50 ms after each activation. Its tool bar closes it, prints
// it and saves it as HTML.
class TObjectInfoForm : public QWidget {
  Q_OBJECT

 public:
  TObjectInfoForm(const model::CProject& project, int object, QWidget* parent = nullptr);

  int Object() const { return m_object; }
  // Makes the document anew; the window closes when its object is gone.
  void Refresh();
  QString Html() const { return m_html; }
  // Asks for a file and writes the document to it, UTF-8 with a byte-order mark.
  void SaveDocument();
  void PrintDocument();
  void PrintTo(QPrinter& printer);
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  const model::CProject& m_project;
  int m_object;
  QString m_html;
  QTextBrowser* m_browser = nullptr;
  QTimer* m_rebuild = nullptr;
};

// The "Time Line Information" window: a time line's moments and actions as a read-only rich
// text without wrapping, made anew 50 ms after each activation. Its tool bar closes it, saves
// it (rich text, or plain text for a name ending in ".txt") and prints it.
class TTimeLineInfoForm : public QWidget {
  Q_OBJECT

 public:
  TTimeLineInfoForm(const model::CProject& project, int timeline, QWidget* parent = nullptr);

  int TimeLine() const { return m_timeline; }
  void Refresh();
  const QTextEdit& Text() const { return *m_text; }
  void SaveDocument();
  void PrintDocument();
  void PrintTo(QPrinter& printer);
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  const model::CProject& m_project;
  int m_timeline;
  QTextEdit* m_text = nullptr;
  QTimer* m_rebuild = nullptr;
};

}  // namespace behaviour
