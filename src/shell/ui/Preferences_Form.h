#pragma once

#include "platform/Platform_Preferences.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace shell {

// The preferences dialog. Colour choices (the code colours and the room background colour) are
// stored in the preferences the moment they are made; Cancel puts both back as they were when
// the dialog opened. Every other value lives in the controls until OK takes them all over.
// Each control's object name is its established name (ShowRecentCheck, ColorList, CodeEdit...),
// by which tests and other windows find it; a "..." button is its edit's name + "Pick".
class TPreferencesForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPreferencesForm(platform::Preferences& prefs, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  struct RCheck {
    QCheckBox* box;
    bool platform::Preferences::*value;
    // The box shows the opposite of the value.
    bool inverted;
  };
  struct RNumber {
    QSpinBox* spin;
    std::int32_t platform::Preferences::*value;
  };
  struct RProgram {
    QLineEdit* edit;
    QString platform::Preferences::*value;
  };

  QWidget* BuildGeneralPage();
  QWidget* BuildFormsPage();
  QWidget* BuildScriptsPage();
  QWidget* BuildEditorsPage();
  QWidget* BuildColorGroup();

  QCheckBox* AddCheck(QBoxLayout* layout, const QString& caption, const char* name,
                      bool platform::Preferences::*value, bool inverted = false);
  QSpinBox* AddNumber(const char* name, std::int32_t platform::Preferences::*value);
  // A row of `grid`: caption (a label or a radio button), program edit and its "..." button.
  // Picking a program also checks `outside` when given.
  QLineEdit* AddProgram(QGridLayout* grid, int row, QWidget* caption, const char* name,
                        QString platform::Preferences::*value, QRadioButton* outside = nullptr);

  void FillControls();
  void ShowCodeColor();
  void ChangeCodeColor();
  void ResetCodeColors();
  void ChangeRoomColor();
  void ChooseFont();
  void ShowFont();

  platform::Preferences& m_prefs;
  const std::array<platform::TColor, platform::kCodeColorCount> m_rememberedCodeColors;
  const platform::TColor m_rememberedRoomColor;
  QString m_fontName;
  std::int32_t m_fontSize;

  std::vector<RCheck> m_checks;
  std::vector<RNumber> m_numbers;
  std::vector<RProgram> m_programs;

  QPushButton* m_roomColorShape = nullptr;
  QListWidget* m_colorList = nullptr;
  QPushButton* m_colorShape = nullptr;
  QLabel* m_fontSample = nullptr;
  QRadioButton* m_codeInternal = nullptr;
  QRadioButton* m_codeOutside = nullptr;
  QRadioButton* m_imageInternal = nullptr;
  QRadioButton* m_imageOutside = nullptr;
};

// Runs the dialog on `prefs`; on OK writes all of them to `fileName`.
void ShowPreferences(platform::Preferences& prefs, const QString& fileName,
                     QWidget* parent = nullptr);

}  // namespace shell
