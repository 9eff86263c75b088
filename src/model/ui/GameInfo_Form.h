#pragma once

#include "platform/Support_Color.h"
#include "platform/ui/Platform_Widgets.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;

namespace model {

class CGameInformation;

// The "Game Information Options" dialog: the options of the window the game shows its page in.
// "&Show help in a separate window" is the inverse of the stored flag and enables the rest. OK
// stores everything and marks the section changed; Cancel stores nothing.
class TGameInfoOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TGameInfoOptionsDialog(CGameInformation& info, QWidget* parent = nullptr);
  void accept() override;

 private:
  void UpdateEnabled();

  CGameInformation& m_info;
  QCheckBox* m_separate = nullptr;
  QGroupBox* m_window = nullptr;
  QLineEdit* m_caption = nullptr;
  QSpinBox* m_left = nullptr;
  QSpinBox* m_top = nullptr;
  QSpinBox* m_width = nullptr;
  QSpinBox* m_height = nullptr;
  QCheckBox* m_border = nullptr;
  QCheckBox* m_sizeable = nullptr;
  QCheckBox* m_onTop = nullptr;
  QCheckBox* m_pause = nullptr;
};

// The "Game Information" window: the page in a rich-text editor on the page's colour, with
// loading and saving RTF files, the usual editing and formatting commands and the options.
// The stored bytes stay as they are until the user really edits the page; then every edit is
// written into the record at once, so a save or a run with the window open includes it. Closing
// other than with OK after changes asks "Save changes in game information?", and No gives back
// the bytes and colour of when the window was shown. One window serves the whole run: closing
// hides it, and showing it again reads the record anew.
class THelpForm : public QWidget {
  Q_OBJECT

 public:
  explicit THelpForm(CGameInformation& info, QWidget* parent = nullptr);

  // Shows the record as it is now and forgets earlier changes.
  void Reload();
  // OK, Close All and a test run: no question, the changes stay.
  Q_INVOKABLE void CloseKeepingChanges();
  QTextEdit* Editor() const { return m_text; }
  QSize sizeHint() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCommands();
  void ShowColour();
  void Edited();
  void LoadFile();
  void SaveFile();
  void ChooseFont();
  void ChooseTextColour();
  void ChooseBackground();
  void ToggleBullets();
  void ShowOptions();

  CGameInformation& m_info;
  QByteArray m_keptRtf;
  platform::TColor m_keptColour;
  bool m_changed = false;
  // Set while the page is put into the editor, which is no edit.
  bool m_loading = false;
  // What the stored page holds that the editor cannot, asked about before its first edit.
  QStringList m_lost;
  platform::CEditorClosing m_closing;
  QTextEdit* m_text = nullptr;
};

}  // namespace model
