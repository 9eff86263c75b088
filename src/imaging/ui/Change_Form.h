#pragma once

#include "imaging/Image_Change.h"
#include "imaging/ui/Color_Swatch.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QGridLayout;

namespace imaging {

// One of the effect dialog's two previews: a square picture of kChangePreviewSize pixels in a
// thin frame.
class TChangePreview final : public QWidget {
  Q_OBJECT

 public:
  // The frame's width; it shows where the square ends when the picture is smaller.
  static constexpr int kFrame = 1;

  explicit TChangePreview(QWidget* parent = nullptr);

  void SetImage(QImage image);
  const QImage& Image() const { return m_image; }
  // `pick` is called with the point in the square's pixels on a press and on every move with a
  // button held; a preview that picks shows a cross-hair cursor.
  void SetPickHandler(std::function<void(QPoint)> pick);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void PickAt(QPointF position);

  QImage m_image;
  std::function<void(QPoint)> m_pick;
};

// The effect dialog: the controls of one effect, the picture as it is ("Original") and with the
// effect ("New"), recomputed on every change. The dialog edits a copy of ChangeSettings() and
// stores it only on OK, so a cancelled dialog changes nothing; the caller then applies the effect
// with ApplyChange. For the effects that pick a colour, a click or drag on the original takes the
// picture's own pixel under the pointer.
class TChangeForm final : public QDialog {
  Q_OBJECT

 public:
  // "Apply to all images in the sprite" shows only with `askApplyToAll` (the sprite editor).
  TChangeForm(TChangeKind kind, const TBitmap32& picture, bool askApplyToAll,
              QWidget* parent = nullptr, ColorChooser chooser = {});

  // Shows the dialog modally. True on OK, the settings then stored; `applyToAll`, when given,
  // receives ApplyToAll().
  static bool Run(TChangeKind kind, const TBitmap32& picture, bool askApplyToAll, QWidget* parent,
                  bool* applyToAll = nullptr);

  // The check box when it shows; false when the dialog was not asked for it.
  bool ApplyToAll() const;

  void accept() override;

 private:
  using IntField = std::int32_t RChangeSettings::*;
  using BoolField = bool RChangeSettings::*;
  using ColorField = TColor32 RChangeSettings::*;

  void BuildGroup(QGridLayout* grid);
  void AddNumber(QGridLayout* grid, const char* caption, IntField field, int minimum, int maximum);
  void AddCheck(QGridLayout* grid, const char* caption, BoolField field);
  // A radio button for each caption, giving the field 1, 2, 3, ...
  void AddChoice(QGridLayout* grid, std::initializer_list<const char*> captions, IntField field);
  void AddColor(QGridLayout* grid, const char* caption, const char* name, ColorField field);
  // Buttons that set a number field to a fixed value, on one row.
  void AddPresets(QGridLayout* grid, IntField field,
                  std::initializer_list<std::pair<const char*, int>> presets);
  void AddHueSwatch(QGridLayout* grid);
  void AddGradientKinds(QGridLayout* grid);
  void ChooseColor(ColorField field);

  void Pick(QPoint point);
  // After any change of the settings: every control shows them again, and the preview of the
  // effect is recomputed.
  void Changed();
  void ShowNew();

  const TChangeKind m_kind;
  const bool m_askApplyToAll;
  const TBitmap32 m_picture;
  const double m_factor;
  const TBitmap32 m_preview;
  RChangeSettings m_settings;
  ColorChooser m_chooser;
  TChangePreview* m_original = nullptr;
  TChangePreview* m_new = nullptr;
  QCheckBox* m_applyToAll = nullptr;
  // Each puts the settings into one control without its change signal.
  std::vector<std::function<void()>> m_showers;
};

}  // namespace imaging
