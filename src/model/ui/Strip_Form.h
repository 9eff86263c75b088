#pragma once

#include "imaging/Bitmap32_Class.h"
#include "model/Sprite_Editor.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

class QButtonGroup;
class QSpinBox;

namespace model {

// The strip picture with every cell of the settings outlined, one-pixel white drawn with
// exclusive-or; a press or drag puts the first cell at the pointer.
class TStripView final : public QWidget {
  Q_OBJECT

 public:
  TStripView(const imaging::TBitmap32& picture, RStripSettings& settings);
  void Redraw();
  // The picture with the outlines, as drawn.
  const QImage& Shown() const { return m_shown; }
  QSize sizeHint() const override;

 signals:
  void Moved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const imaging::TBitmap32& m_picture;
  RStripSettings& m_settings;
  QImage m_shown;
};

// "Loading a strip image": how a picture is cut into images. OK stores the values for the next
// use (the caller proposes the width and height each time).
class TStripForm final : public QDialog {
  Q_OBJECT

 public:
  TStripForm(const imaging::TBitmap32& picture, RStripSettings& settings,
             QWidget* parent = nullptr);
  void accept() override;

 private:
  void Refill();

  RStripSettings& m_stored;
  RStripSettings m_settings;
  std::array<QSpinBox*, 10> m_fields{};
  TStripView* m_view = nullptr;
  bool m_refilling = false;
};

// The strip dialog as the sprite editor asks it: true on OK, the settings then changed.
bool AskStrip(const imaging::TBitmap32& picture, RStripSettings& settings, QWidget* parent);

// "Inserting Image(s)": what happens when added images differ in size from the sprite. The code
// is 3 × the size choice + the placement choice.
class TPlacementForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPlacementForm(QWidget* parent = nullptr);
  std::int32_t Code() const;

 private:
  QButtonGroup* m_size = nullptr;
  QButtonGroup* m_placement = nullptr;
};

// The placement code 0..8, or kPlacementCancelled.
std::int32_t AskPlacement(QWidget* parent);

}  // namespace model
