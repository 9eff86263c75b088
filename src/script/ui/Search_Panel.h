#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace platform {
struct Preferences;
}

namespace script {

class TEditor;

// The find and replace panel under a code editor: the find and replace texts with their
// histories, "Case sensitive" and "Whole word only" (kept as preferences), and the buttons that
// find or replace the first, last, next or previous occurrence, or all. Every change of the find
// text or an option marks the occurrences anew; a search that finds nothing says so.
class TSearchPanel : public QWidget {
  Q_OBJECT

 public:
  TSearchPanel(TEditor& editor, platform::Preferences& prefs, QWidget* parent = nullptr);

  // Shows the panel with the focus in the find box.
  void Open();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FindChanged();
  void Remember(bool replacing);
  void FillHistories();

  TEditor& m_editor;
  platform::Preferences& m_prefs;
  QComboBox* m_find = nullptr;
  QComboBox* m_replace = nullptr;
  QCheckBox* m_case = nullptr;
  QCheckBox* m_whole = nullptr;
};

}  // namespace script
