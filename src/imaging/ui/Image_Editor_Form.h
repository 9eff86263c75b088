#pragma once

#include "imaging/Image_Editor.h"
#include "imaging/ui/Color_Swatch.h"
#include "imaging/ui/Resize_Form.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace imaging {

// Reads a picture the user chooses; `title` is the dialog's. The program installs the picture
// dialog with SetImageLoader (this area cannot reach it); without one nothing is read.
using ImageLoader = std::function<std::optional<TBitmap32>(const QString& title)>;
void SetImageLoader(ImageLoader loader);
std::optional<TBitmap32> LoadImageFromDialog(const QString& title);

// Pictures on the clipboard as the editors take them: non-premultiplied 32 bits, refused (and
// told) past the picture cap.
std::optional<TBitmap32> ReadClipboardPicture();
void WriteClipboardPicture(const TBitmap32& picture);
bool ClipboardHasPicture();

// The outside image editor to use, or empty for our own; the program sets it from the
// preferences at start-up.
void SetOutsideImageEditor(std::function<QString()> editor);

class TImageEditorForm;

// The view of the picture: the zoomed picture over the transparency backdrop with the grid.
// It keeps what it shows in a buffer and rebuilds only the parts the editor names.
class TImageCanvas final : public QWidget {
  Q_OBJECT

 public:
  TImageCanvas(CImageEditor& editor, TImageEditorForm& form);
  // The picture pixels of `r` (inclusive) are drawn anew into the buffer.
  void RepaintPicture(const TRect32& r);
  void RepaintAll();
  // The transparency settings changed: the backdrop is made anew.
  void BackdropChanged();
  const QImage& Buffer() const { return m_buffer; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  CImageEditor& m_editor;
  TImageEditorForm& m_form;
  QImage m_buffer;
  QImage m_backdrop;
};

// The preview box and window: the picture at full size over the backdrop.
class TPreviewBox final : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewBox(CImageEditor& editor, QWidget* parent = nullptr);
  void Refresh();
  QSize sizeHint() const override { return {160, 160}; }

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ClampOffset();

  CImageEditor& m_editor;
  QPoint m_offset;
  QPoint m_grip;
};

// "Image Editor": the window over CImageEditor. One lives for the program run (ImageEditorForm),
// so the tools and colours carry over from one edit to the next; each edit is modal.
class TImageEditorForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TImageEditorForm(QWidget* parent = nullptr);
  ~TImageEditorForm() override;

  CImageEditor& Editor() { return m_editor; }
  // Runs one edit; see EditImage.
  bool Edit(TBitmap32& bitmap, const QString& name, bool canresize, std::int32_t& nextaction,
            bool hasnext, bool hasprevious, bool resetzoom, const TBitmap32* ghosts = nullptr);
  // Brings every control up to date with what the editor changed.
  void Sync();
  QAction* Command(const char* name) const;
  TImageCanvas& Canvas() { return *m_canvas; }

  // Tests answer the colour and font dialogs here.
  ColorChooser chooseColor;
  std::function<std::optional<QFont>(const QFont&)> chooseFont;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The pictures follow the palette's ink.
  void changeEvent(QEvent* event) override;

 private:
  void BuildCommands();
  void ApplyGlyphs();
  QWidget* BuildToolPanel();
  QWidget* BuildOptionPanel();
  QWidget* BuildColorPanel();
  QAction* AddCommand(QMenu* menu, const char* name, const QString& caption,
                      const QKeySequence& key, const QString& hint,
                      const std::function<void()>& run);
  void Effect(std::int32_t kind);
  void ResizeCanvas(bool stretch);
  void Crop();
  void NewImage();
  void SaveAsPng();
  void CloseWith(std::int32_t nextaction);
  void PickFromPicker(QLabel* picker, const TBitmap32& colors, QMouseEvent* event);
  void ChooseButtonColor(bool right);
  void ChooseFont();
  void AdaptView();
  void UpdateEnabling();
  void UpdateToolControls();
  void UpdateColorControls();
  void UpdateStatus();
  void ShowPreviewWindow();
  void SetSetting(const std::function<void()>& set);

  CImageEditor m_editor;
  TImageCanvas* m_canvas = nullptr;
  QScrollBar* m_hscroll = nullptr;
  QScrollBar* m_vscroll = nullptr;
  std::map<std::string, QAction*> m_commands;
  std::map<std::int32_t, QToolButton*> m_toolButtons;
  std::array<QToolButton*, 6> m_sizeButtons{};
  std::map<std::uint32_t, QGroupBox*> m_groups;
  QButtonGroup* m_shapeStyle = nullptr;
  QButtonGroup* m_lineStyle = nullptr;
  QButtonGroup* m_align = nullptr;
  QCheckBox* m_shapeAntiAlias = nullptr;
  QCheckBox* m_lineAntiAlias = nullptr;
  QSlider* m_toleranceBar = nullptr;
  QSpinBox* m_toleranceValue = nullptr;
  QCheckBox* m_colorOnly = nullptr;
  QSlider* m_hardnessBar = nullptr;
  QSpinBox* m_hardnessValue = nullptr;
  QButtonGroup* m_colorMode = nullptr;
  QPushButton* m_fontButton = nullptr;
  QPushButton* m_leftColor = nullptr;
  QPushButton* m_rightColor = nullptr;
  QLabel* m_palette = nullptr;
  QLabel* m_field = nullptr;
  TBitmap32 m_paletteColors;
  TBitmap32 m_fieldColors;
  QSlider* m_alphaBar = nullptr;
  QSpinBox* m_alphaValue = nullptr;
  TPreviewBox* m_preview = nullptr;
  QPointer<QDialog> m_previewWindow;
  QLabel* m_previewPicture = nullptr;
  std::array<QLabel*, 5> m_status{};
  QTimer* m_timer = nullptr;
  RResizeRequest m_resize;
  bool m_syncing = false;
};

// The image editor of the program: the outside editor when the preferences name one, else the
// one TImageEditorForm. `bitmap` receives the picture only when the result is true, which it is
// only when the picture changed and the edit ended saving it; `nextaction` is −1, 0 or +1 (0 on
// the outside path). `ghosts`, when given, shows under the picture (the onion skin);
// `keptFile` receives the file an outside editor that returned at once may still save into.
bool EditImage(TBitmap32& bitmap, const QString& name, bool canresize, std::int32_t& nextaction,
               bool hasnext, bool hasprevious, bool resetzoom, const TBitmap32* ghosts = nullptr,
               QString* keptFile = nullptr);
// The window of the run, made on first use.
TImageEditorForm& ImageEditorForm();

}  // namespace imaging
