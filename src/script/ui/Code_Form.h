#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;

namespace model {
class CProject;
}

namespace platform {
struct Preferences;
}

namespace script {

class TEditor;
class TSearchPanel;

// The code window: a code editor over one text (a code action, a text argument, a trigger's
// condition), modal over the window that opens it. OK keeps the changes; closing otherwise with
// changes asks "Save the changes to the code?". exec() gives Accepted when the changes are kept.
class TCodeForm : public QDialog {
  Q_OBJECT

 public:
  struct ROptions {
    QString caption;
    // The heading of a printed copy.
    QString printName = QStringLiteral("Code Action");
    // Code is coloured and checked; text is neither.
    bool code = true;
    // Whether the window offers "Applies to": self (-1), other (-2) or an object's index.
    bool appliesTo = false;
    int who = -1;
  };

  TCodeForm(model::CProject& project, platform::Preferences& prefs, const QString& text,
            const ROptions& options, QWidget* parent = nullptr);

  TEditor& Editor() const { return *m_editor; }
  // The text as stored: the lines joined by CR LF.
  QString Text() const;
  int Who() const { return m_who; }
  // The size the preferences keep for code windows.
  QSize sizeHint() const override;

 signals:
  // F12 on a name in the code: the window around opens that resource.
  void ResourceRequested(const QString& name);

 public slots:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool HasChanges() const;
  void ShowWho();

  model::CProject& m_project;
  platform::Preferences& m_prefs;
  QString m_original;
  int m_originalWho;
  int m_who;
  TEditor* m_editor = nullptr;
  TSearchPanel* m_search = nullptr;
  QRadioButton* m_self = nullptr;
  QRadioButton* m_other = nullptr;
  QRadioButton* m_object = nullptr;
  QPushButton* m_chooser = nullptr;
};

}  // namespace script
