#pragma once

#include "imaging/Image_Editor.h"
#include "imaging/Resize_Scales.h"
#include "imaging/ui/Color_Swatch.h"
#include "platform/Support_Color.h"

#include <QDialog>

#include <cstdint>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace imaging {

// What the resize dialog asks and answers; kept by the caller between uses.
struct RResizeRequest {
  std::int32_t width = 32;
  std::int32_t height = 32;
  std::int32_t corner = 5;   // 1..9 as on a numeric keypad
  std::int32_t quality = 2;  // 1..5
  bool maintainOrigin = false;
  bool showPosition = true;
  bool showQuality = true;
  bool showOrigin = false;
};

// "Resize": the new size as percentages and pixels (aspect kept unless unticked), where the old
// picture goes and how well it is resampled. Only OK changes the request.
class TResizeDialog final : public QDialog {
  Q_OBJECT

 public:
  // Values outside their ranges are made valid first (size ≤ 0: 1, corner: 5, quality: 2).
  explicit TResizeDialog(RResizeRequest& request, QWidget* parent = nullptr);

  void accept() override;

 private:
  void Refill();

  RResizeRequest& m_request;
  CResizeScales m_scales;
  bool m_refilling = false;
  QSpinBox* m_percent[2] = {};
  QSpinBox* m_pixels[2] = {};
  QCheckBox* m_aspect = nullptr;
  QButtonGroup* m_corner = nullptr;
  QButtonGroup* m_quality = nullptr;
  QCheckBox* m_origin = nullptr;
};

// "Grid Settings": the grid's sizes (1–1000), colour, exclusive-or drawing and snapping. OK takes
// all five values; Cancel none.
class TGridForm final : public QDialog {
  Q_OBJECT

 public:
  TGridForm(RGridSettings& settings, QWidget* parent = nullptr, ColorChooser chooser = {});

  void accept() override;

 private:
  void ShowColor();

  RGridSettings& m_settings;
  platform::TColor m_color;
  ColorChooser m_chooser;
  QSpinBox* m_hsize = nullptr;
  QSpinBox* m_vsize = nullptr;
  QPushButton* m_swatch = nullptr;
  QCheckBox* m_xor = nullptr;
  QCheckBox* m_snap = nullptr;
};

}  // namespace imaging
