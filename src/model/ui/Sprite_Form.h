#pragma once

#include "model/Sprite_Class.h"
#include "model/Sprite_Editor.h"
#include "platform/ui/Platform_Widgets.h"

#include <QDialog>
#include <QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace model {

class CResourceList;

// The picture of one subimage as the sprite windows show it: over the transparency backdrop,
// zoomed by whole steps with nearest-neighbour sampling; it reports presses and drags in
// picture pixels (x·100 div zoom).
class TSpriteImageView final : public QWidget {
  Q_OBJECT

 public:
  explicit TSpriteImageView(QWidget* parent = nullptr);
  // `image` (already over its backdrop) is drawn at `zoom` percent.
  void Show(const QImage& image, std::int32_t zoom);
  QSize sizeHint() const override;

 signals:
  // `buttons` as Qt gives them; `press` for the press, else a drag.
  void Pointer(std::int32_t x, std::int32_t y, Qt::MouseButtons buttons, bool press);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage m_image;
  std::int32_t m_zoom = 100;
};

// "Mask Properties": how the collision mask and the bounding box of the live sprite are made.
// It changes the sprite at once and gives back what it kept at opening unless the changes are
// kept (OK or Yes).
class TMaskForm final : public QDialog {
  Q_OBJECT

 public:
  TMaskForm(CResourceList& sprites, int index, QWidget* parent = nullptr);

  // Whether something was changed and kept; valid after the dialog closed.
  bool Result() const { return m_ischanged && m_savechanges; }
  std::int32_t Zoom() const { return m_scalefactor; }

  void accept() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void Fill();
  void ShowImage();
  void Changed();
  void SetZoom(std::int32_t zoom);
  void PointerOnImage(std::int32_t x, std::int32_t y, Qt::MouseButtons buttons, bool press);
  void SetBox(const imaging::TRect32& box);

  CResourceList& m_sprites;
  int m_index;
  CSprite& m_sprite;
  CSprite m_savesprite;
  bool m_ischanged = false;
  bool m_savechanges = false;
  bool m_dontupdate = false;
  std::int32_t m_imgnumb = 0;
  std::int32_t m_mousex = 0;
  std::int32_t m_mousey = 0;
  std::int32_t m_scalefactor = 100;

  QLabel* m_width = nullptr;
  QLabel* m_height = nullptr;
  QLabel* m_count = nullptr;
  QLabel* m_showLabel = nullptr;
  QToolButton* m_previous = nullptr;
  QToolButton* m_next = nullptr;
  QCheckBox* m_showMask = nullptr;
  QPushButton* m_zoomIn = nullptr;
  QPushButton* m_zoomOut = nullptr;
  QButtonGroup* m_shape = nullptr;
  QSlider* m_toleranceBar = nullptr;
  QSpinBox* m_tolerance = nullptr;
  QCheckBox* m_separate = nullptr;
  QButtonGroup* m_boxMode = nullptr;
  QSpinBox* m_box[4] = {};
  TSpriteImageView* m_view = nullptr;
};

// Opens the mask window on sprite `index`; true when it changed something and was left keeping
// the changes.
bool EditSpriteMask(CResourceList& sprites, int index, QWidget* parent = nullptr);

// "Sprite Properties": one per sprite, opened from the resource tree. It edits the sprite in
// place, touching it on every change; closed other than with OK it asks whether to keep the
// changes, and No gives back the sprite and name it kept at opening.
class TSpriteForm final : public QWidget {
  Q_OBJECT

 public:
  // In simple mode the collision and origin groups and Save are hidden; the origin cross shows
  // when `showOrigin` (the preference) and in advanced mode.
  TSpriteForm(CResourceList& sprites, int index, bool advancedMode, bool showOrigin,
              QWidget* parent = nullptr);

  // Shows the sprite again after a change made elsewhere.
  void Refresh();
  Q_INVOKABLE void CloseKeepingChanges();

  // The sprite editor, set by the program (tests set their own): it changes the sprite it is
  // given and returns whether it did; `from` receives the files it was created from, if any.
  static std::function<bool(CSprite&, const QString& name, RLoadedFrom* from)>& SpriteEditor();

 signals:
  // The sprite's pictures changed: its icon must be made anew.
  void SpriteChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Changed();
  void PicturesChanged();
  void Rename(const QString& name);
  void ShowTitle();
  void ShowImage();
  void UpdateVisibility();
  void Load();
  void EditSprite();
  void Save();
  void ModifyMask();
  void SetOrigin(std::int32_t x, std::int32_t y);

  CResourceList& m_sprites;
  int m_index;
  CSprite& m_sprite;
  CSprite m_savesprite;
  QString m_savename;
  bool m_ischanged = false;
  bool m_advanced;
  bool m_showOrigin;
  bool m_filling = false;
  std::int32_t m_imgnumb = 0;
  platform::CEditorClosing m_closing;

  QLineEdit* m_name = nullptr;
  QLabel* m_width = nullptr;
  QLabel* m_height = nullptr;
  QLabel* m_count = nullptr;
  QPushButton* m_save = nullptr;
  QGroupBox* m_originGroup = nullptr;
  QSpinBox* m_x = nullptr;
  QSpinBox* m_y = nullptr;
  QGroupBox* m_collisionGroup = nullptr;
  QCheckBox* m_precise = nullptr;
  QCheckBox* m_separate = nullptr;
  QPushButton* m_modifyMask = nullptr;
  QLabel* m_modified = nullptr;
  QLabel* m_showLabel = nullptr;
  QToolButton* m_previous = nullptr;
  QToolButton* m_next = nullptr;
  TSpriteImageView* m_view = nullptr;
};

}  // namespace model
