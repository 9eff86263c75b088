#pragma once

#include "imaging/Bitmap32_Class.h"
#include "imaging/ui/Color_Swatch.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace imaging {

// "Transparent Background Settings": edits the process-wide transparency settings that every
// editor draws behind transparent pixels. A chosen block colour is stored at once, so editors
// behind the dialog can show it; the pattern choice, block size and single colour are stored on
// OK. Cancel puts the block colours back as well, so a cancelled dialog changes nothing.
// Accepted means the calling editor repaints.
class TTranspForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TTranspForm(TTransparencySettings& settings, QWidget* parent = nullptr,
                       ColorChooser chooser = {});

  void accept() override;
  void reject() override;

 private:
  // Block colours are chosen straight into the settings, the single colour into m_single.
  void ChooseColor(QPushButton* swatch, platform::TColor& color);
  void UpdateEnabling();

  TTransparencySettings& m_settings;
  const TTransparencySettings m_original;
  ColorChooser m_chooser;
  platform::TColor m_single;
  QRadioButton* m_blockRadio;
  QRadioButton* m_singleRadio;
  QSpinBox* m_blockSize;
  QPushButton* m_color1;
  QPushButton* m_color2;
  QPushButton* m_singleColor;
};

// Shows the dialog over `parent` on the process-wide settings; true when accepted.
bool ShowTransparencySettings(QWidget* parent);

}  // namespace imaging
