#pragma once

#include "platform/Support_Color.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace model {

class CGameSettings;
class CProject;

// The "Global Game Settings" dialog. Until OK the edits live only in the controls and in the
// dialog's own members (colour, icon bytes, chosen image files), so Cancel leaves the project
// exactly as it was. OK takes every field from the controls, loads the image files chosen since
// the dialog opened, gives the game a new GUID when its identifier was changed, and marks the
// settings changed even when nothing was altered.
class TOptionForm : public QDialog {
  Q_OBJECT

 public:
  // In simple mode the resolution and error tabs and the priority and version groups are
  // hidden; what they hold passes through OK unchanged.
  TOptionForm(CProject& project, bool advancedMode, QWidget* parent = nullptr);

  void accept() override;

 private:
  struct RFlagBox {
    QCheckBox* box;
    bool CGameSettings::*field;
  };
  // One bit of an Integer field; the bits without a box are carried through unchanged.
  struct RBitBox {
    QCheckBox* box;
    std::int32_t CGameSettings::*field;
    std::uint32_t bit;
  };
  // Radio buttons whose ids are the stored values.
  struct RChoice {
    QButtonGroup* group;
    std::int32_t CGameSettings::*field;
  };
  struct RNumber {
    QSpinBox* spin;
    std::int32_t CGameSettings::*field;
  };
  struct RText {
    QLineEdit* edit;
    QString CGameSettings::*field;
  };

  QWidget* BuildGraphicsTab();
  QWidget* BuildResolutionTab();
  QWidget* BuildOtherTab();
  QWidget* BuildLoadingTab();
  QWidget* BuildErrorsTab();
  QWidget* BuildInfoTab();

  QCheckBox* AddFlag(QBoxLayout* layout, const QString& caption, bool CGameSettings::*field);
  QCheckBox* AddBit(QBoxLayout* layout, const QString& caption, std::int32_t CGameSettings::*field,
                    std::uint32_t bit);
  QButtonGroup* AddChoice(QBoxLayout* layout, const QStringList& captions,
                          std::int32_t CGameSettings::*field);
  QSpinBox* AddNumber(int minimum, int maximum, std::int32_t CGameSettings::*field,
                      const char* name);
  QLineEdit* AddText(QString CGameSettings::*field, const char* name);

  void FillFrom(const CGameSettings& settings);
  // Every field that has a control, the colour and the icon included; the images and the two
  // times are not edited here and stay as they are.
  void WriteTo(CGameSettings& settings) const;
  // Loads the chosen files the settings now ask for; a file that fails is reported.
  void LoadChosenImages(CGameSettings& settings) const;

  void ChooseWindowColor();
  void ShowWindowColor();
  void ChangeIcon();
  void ShowIcon();
  void ChooseImage(QString& remembered);
  void UpdateVisibility();

  CProject& m_project;

  std::vector<RFlagBox> m_flags;
  std::vector<RBitBox> m_bits;
  std::vector<RChoice> m_choices;
  std::vector<RNumber> m_numbers;
  std::vector<RText> m_texts;

  QButtonGroup* m_scaleMode = nullptr;
  QSpinBox* m_scalePercent = nullptr;
  QPushButton* m_colorBox = nullptr;
  QCheckBox* m_setResolution = nullptr;
  QWidget* m_resolutionPanel = nullptr;
  QButtonGroup* m_loadBarMode = nullptr;
  QAbstractButton* m_backImageButton = nullptr;
  QAbstractButton* m_frontImageButton = nullptr;
  QLabel* m_iconPreview = nullptr;
  QSpinBox* m_gameId = nullptr;
  QLabel* m_lastChanged = nullptr;
  QPlainTextEdit* m_information = nullptr;
  QGroupBox* m_priorityGroup = nullptr;
  QGroupBox* m_versionGroup = nullptr;

  platform::TColor m_windowColor;
  QByteArray m_icon;
  // Files chosen since the dialog opened; empty when none.
  QString m_loadImageFile;
  QString m_backImageFile;
  QString m_frontImageFile;
};

}  // namespace model
