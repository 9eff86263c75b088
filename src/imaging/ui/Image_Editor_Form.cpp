/*
 * The Qt front end of CImageEditor: a window with menus, a toolbar, tool, option and colour
 * panels, a zoomable canvas and a small preview. Pointer, key, timer and control events are passed
 * to the editor, and each one then calls Sync. Sync takes the editor's collected changes and
 * updates only the parts they name. While Sync writes values into the controls, m_syncing mutes
 * their change handlers. The canvas draws into an off-screen buffer one rectangle at a time. Edit
 * runs the window modally on one bitmap and copies it back when the editor saves; EditImage can
 * hand the picture to an outside editor instead.
 */
#include "imaging/ui/Image_Editor_Form.h"

#include "imaging/Bitmap32_Files.h"
#include "imaging/Image_Tools.h"
#include "imaging/ui/Change_Form.h"
#include "imaging/ui/Image_Glyphs.h"
#include "imaging/ui/Transparency_Form.h"
#include "platform/Platform_Icons.h"
#include "platform/Platform_Ui.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace imaging {

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation. It stays empty until SetImageLoader is called.
ImageLoader& Loader() {
  static ImageLoader loader;
  return loader;
}

// The same pattern for the outside-editor hook. EditImage calls it on every edit and uses the
// result only when it is the path of an existing file.
std::function<QString()>& OutsideEditor() {
  static std::function<QString()> editor;
  return editor;
}

const QString kTooLarge = QStringLiteral("Image is too large to create.");

// Maps Qt modifiers to the editor's own bit flags. Each held key adds its bit, so Shift with Ctrl
// gives kShift | kCtrl.
std::uint32_t ShiftOf(Qt::KeyboardModifiers modifiers) {
  std::uint32_t shift = 0;
  if (modifiers & Qt::ShiftModifier) {
    shift |= kShift;
  }
  if (modifiers & Qt::ControlModifier) {
    shift |= kCtrl;
  }
  if (modifiers & Qt::AltModifier) {
    shift |= kAlt;
  }
  return shift;
}

// The held buttons as a mask for MouseMove: left 1, right 2, middle 4. Left and right together
// give 3, and a plain move with mouse tracking gives 0.
std::uint32_t ButtonsOf(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1u : 0u) | (buttons & Qt::RightButton ? 2u : 0u) |
         (buttons & Qt::MiddleButton ? 4u : 0u);
}

// The one button that changed, as an index for MouseDown and MouseUp: right 1, middle 2, anything
// else 0, the same as left.
std::int32_t ButtonIndex(Qt::MouseButton button) {
  return button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 0;
}

// Screen position of a picture coordinate at the zoom, in 64 bits.
std::int64_t ScreenOf(std::int64_t v, std::int32_t zoom) {
  // Zoom is a percentage, and integer division rounds down: at zoom 250, picture x 3 lands at
  // 3*250/100 = 7. Doing the product in 64 bits keeps v*zoom within range for large pictures at
  // high zoom.
  return v * zoom / 100;
}

// The picture painted over a transparency backdrop of its own size, so its transparent pixels show
// the pattern. An empty picture gives a null pixmap.
QPixmap PictureOverBackdrop(const TBitmap32& bm) {
  if (bm.Empty()) {
    return {};
  }
  QImage image = TransparencyBackdropImage(bm.s_w, bm.s_h);
  bm.Paint(image, 0, 0, true);
  return QPixmap::fromImage(image);
}

}  // namespace

// A clipboard with no image gives an empty result with no message. An image that
// PictureSizeAllowed refuses shows an error and also gives an empty result.
std::optional<TBitmap32> ReadClipboardPicture() {
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) {
    return std::nullopt;
  }
  if (!PictureSizeAllowed(image.width(), image.height())) {
    platform::Ui::Current().Message(kTooLarge, platform::Ui::MessageKind::Error);
    return std::nullopt;
  }
  // Converted to ARGB32 before it is wrapped, whatever format the clipboard delivered.
  return TBitmap32(image.convertToFormat(QImage::Format_ARGB32));
}

void WriteClipboardPicture(const TBitmap32& picture) {
  QGuiApplication::clipboard()->setImage(picture.CreateBitmap());
}

bool ClipboardHasPicture() {
  // Looks only at the MIME data and does not fetch the image; UpdateEnabling calls this on every
  // clipboard change.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasImage();
}

void SetImageLoader(ImageLoader loader) {
  Loader() = std::move(loader);
}

std::optional<TBitmap32> LoadImageFromDialog(const QString& title) {
  // Empty when no loader is set; otherwise it returns whatever the loader returns for the dialog
  // title.
  return Loader() ? Loader()(title) : std::nullopt;
}

void SetOutsideImageEditor(std::function<QString()> editor) {
  OutsideEditor() = std::move(editor);
}

// The canvas.

TImageCanvas::TImageCanvas(CImageEditor& editor, TImageEditorForm& form)
    : m_editor(editor), m_form(form) {
  setObjectName(QStringLiteral("ImageCanvas"));
  // Tracking sends moves with no button held, so the editor follows the pointer all the time;
  // ButtonsOf then gives 0.
  setMouseTracking(true);
  // paintEvent covers every pixel from m_buffer, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(64, 64);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The editor gets the new view size first, so that Sync sees any view change this causes. Then the
// whole buffer is redrawn at the new size.
void TImageCanvas::resizeEvent(QResizeEvent*) {
  m_editor.SetViewSize(width(), height());
  m_form.Sync();
  RepaintAll();
}

void TImageCanvas::RepaintAll() {
  // max(…, 0) keeps the rectangle valid for an empty picture. In that case RepaintPicture only
  // fills the view with the dark colour.
  RepaintPicture(
      {0, 0, std::max(m_editor.TheBitmap.s_w - 1, 0), std::max(m_editor.TheBitmap.s_h - 1, 0)});
  update();
}

void TImageCanvas::BackdropChanged() {
  // Dropping the buffer makes RepaintPicture allocate it again and rebuild m_backdrop from the new
  // transparency settings.
  m_buffer = QImage();
  RepaintAll();
}

// Redraws picture rectangle r, given in picture pixels with inclusive edges, into m_buffer. It
// draws the backdrop, then any ghosts, then the picture stretched to the zoom, then the grid. Only
// that screen area is then scheduled for painting.
void TImageCanvas::RepaintPicture(const TRect32& r) {
  const QSize size = this->size();
  // On a size change the buffer and the backdrop are both rebuilt. The backdrop has the size of
  // the screen, so its pattern stays still while the picture scrolls over it.
  if (m_buffer.size() != size) {
    m_buffer = QImage(size, QImage::Format_ARGB32);
    m_backdrop = TransparencyBackdropImage(size.width(), size.height())
                     .convertToFormat(QImage::Format_ARGB32);
    m_buffer.fill(palette().color(QPalette::Dark));
  }
  const TBitmap32& bm = m_editor.TheBitmap;
  const std::int32_t zoom = m_editor.ScaleFactor;
  const std::int64_t xtop = m_editor.XTop;
  const std::int64_t ytop = m_editor.YTop;
  QPainter painter(&m_buffer);
  // Outside the picture: the window's dark colour.
  const QRect pictureOnView(
      static_cast<int>(-xtop), static_cast<int>(-ytop),
      static_cast<int>(std::min<std::int64_t>(m_editor.ZoomedWidth(), INT_MAX / 2)),
      static_cast<int>(std::min<std::int64_t>(m_editor.ZoomedHeight(), INT_MAX / 2)));
  // With no picture the whole view is dark and there is nothing else to draw.
  if (bm.Empty()) {
    painter.fillRect(m_buffer.rect(), palette().color(QPalette::Dark));
    return;
  }
  // Only a repaint of the full picture clears the area around it; a partial repaint cannot change
  // that area. The picture's screen size was capped at INT_MAX/2 so that the QRect fits an int.
  if (r.Left == 0 && r.Top == 0 && r.Right >= bm.s_w - 1 && r.Bottom >= bm.s_h - 1) {
    const QRegion outside = QRegion(m_buffer.rect()).subtracted(pictureOnView);
    for (const QRect& rect : outside) {
      painter.fillRect(rect, palette().color(QPalette::Dark));
    }
  }
  // The visible picture pixels.
  const std::int64_t firstX = std::max<std::int64_t>(r.Left, xtop * 100 / zoom);
  const std::int64_t firstY = std::max<std::int64_t>(r.Top, ytop * 100 / zoom);
  const std::int64_t lastX =
      std::min<std::int64_t>(r.Right, (xtop + size.width()) * 100 / zoom + 1);
  const std::int64_t lastY =
      std::min<std::int64_t>(r.Bottom, (ytop + size.height()) * 100 / zoom + 1);
  // No part of r is on screen.
  if (firstX > lastX || firstY > lastY) {
    return;
  }
  // The screen rectangle of those pixels. Sizes are differences of edges rounded down, so
  // neighbouring pixels meet without gaps or overlap. At zoom 150, pixels 0 and 1 cover screen 0
  // to 2, because ScreenOf(2) is 3.
  const std::int64_t sx = ScreenOf(firstX, zoom) - xtop;
  const std::int64_t sy = ScreenOf(firstY, zoom) - ytop;
  const std::int64_t sw = ScreenOf(lastX + 1, zoom) - ScreenOf(firstX, zoom);
  const std::int64_t sh = ScreenOf(lastY + 1, zoom) - ScreenOf(firstY, zoom);
  // Clamped to one pixel beyond each view edge so the int casts stay small, then cut to the
  // buffer.
  const QRect target = QRect(static_cast<int>(std::max<std::int64_t>(sx, -1)),
                             static_cast<int>(std::max<std::int64_t>(sy, -1)),
                             static_cast<int>(std::min<std::int64_t>(sw, size.width() + 2)),
                             static_cast<int>(std::min<std::int64_t>(sh, size.height() + 2)))
                           .intersected(m_buffer.rect());
  if (target.isEmpty()) {
    return;
  }
  // Source mode copies the backdrop, alpha included, over the previous frame's pixels instead of
  // blending onto them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(target.topLeft(), m_backdrop, target);
  // The painter is ended before the bitmaps draw into m_buffer with their own routines.
  painter.end();
  // Ghosts, when Edit was given some, are drawn under the picture at the same place and scale.
  if (sw > 0 && sh > 0 && !m_editor.Ghosts.Empty()) {
    m_editor.Ghosts.StretchPaintPart(
        m_buffer, static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy),
        static_cast<std::int32_t>(sw), static_cast<std::int32_t>(sh),
        static_cast<std::int32_t>(firstX), static_cast<std::int32_t>(firstY),
        static_cast<std::int32_t>(lastX - firstX + 1),
        static_cast<std::int32_t>(lastY - firstY + 1), true);
  }
  if (sw > 0 && sh > 0) {
    bm.StretchPaintPart(m_buffer, static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy),
                        static_cast<std::int32_t>(sw), static_cast<std::int32_t>(sh),
                        static_cast<std::int32_t>(firstX), static_cast<std::int32_t>(firstY),
                        static_cast<std::int32_t>(lastX - firstX + 1),
                        static_cast<std::int32_t>(lastY - firstY + 1), true);
  }
  // Grid lines fall on picture coordinates that are multiples of the grid size, clipped to the
  // repainted area. In xor mode they invert the pixels beneath them instead of covering them.
  if (m_editor.GridVisible()) {
    QPainter grid(&m_buffer);
    grid.setClipRect(target);
    const RGridSettings& g = m_editor.Grid;
    QColor color = g.color.ToQColor();
    if (g.xorMode) {
      grid.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    }
    grid.setPen(color);
    for (std::int64_t x = firstX; x <= lastX; ++x) {
      if (x % g.hsize == 0) {
        const int at = static_cast<int>(ScreenOf(x, zoom) - xtop);
        grid.drawLine(at, target.top(), at, target.bottom());
      }
    }
    for (std::int64_t y = firstY; y <= lastY; ++y) {
      if (y % g.vsize == 0) {
        const int at = static_cast<int>(ScreenOf(y, zoom) - ytop);
        grid.drawLine(target.left(), at, target.right(), at);
      }
    }
  }
  // Only the changed screen area is scheduled; paintEvent copies it from m_buffer.
  update(target);
}

void TImageCanvas::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // A buffer of the wrong size is rebuilt first, so the copy below never reads outside it.
  if (m_buffer.size() != size()) {
    RepaintAll();
  }
  painter.drawImage(event->rect().topLeft(), m_buffer, event->rect());
}

void TImageCanvas::mousePressEvent(QMouseEvent* event) {
  // Pointer events go to the editor in canvas coordinates. Sync then shows whatever the editor
  // reports as changed.
  m_editor.MouseDown(ButtonIndex(event->button()), ShiftOf(event->modifiers()),
                     event->position().toPoint().x(), event->position().toPoint().y());
  m_form.Sync();
}

void TImageCanvas::mouseMoveEvent(QMouseEvent* event) {
  m_editor.MouseMove(ButtonsOf(event->buttons()), ShiftOf(event->modifiers()),
                     event->position().toPoint().x(), event->position().toPoint().y());
  m_form.Sync();
}

void TImageCanvas::mouseReleaseEvent(QMouseEvent* event) {
  m_editor.MouseUp(ButtonIndex(event->button()), ShiftOf(event->modifiers()),
                   event->position().toPoint().x(), event->position().toPoint().y());
  m_form.Sync();
}

void TImageCanvas::wheelEvent(QWheelEvent* event) {
  // angleDelta is in eighths of a degree, 120 for one notch of a common wheel. It is passed on
  // unchanged with the pointer position.
  m_editor.Wheel(event->angleDelta().y(), event->position().toPoint().x(),
                 event->position().toPoint().y());
  m_form.Sync();
}

// The preview.

TPreviewBox::TPreviewBox(CImageEditor& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
  setObjectName(QStringLiteral("PreviewBox"));
  setToolTip(QStringLiteral("Drag to move, double click for a window of its own"));
  setMinimumSize(120, 120);
}

void TPreviewBox::Refresh() {
  // Clamped first because the picture or the box may have changed size since the last drag.
  ClampOffset();
  update();
}

// Keeps the visible window inside the picture. The offset runs from 0 to picture size minus box
// size, and stays 0 when the picture fits. Example: a picture 300 wide in a box 120 wide gives x
// in 0..180.
void TPreviewBox::ClampOffset() {
  const TBitmap32& bm = m_editor.TheBitmap;
  m_offset.setX(std::clamp(m_offset.x(), 0, std::max(0, bm.s_w - width())));
  m_offset.setY(std::clamp(m_offset.y(), 0, std::max(0, bm.s_h - height())));
}

// Shows an unscaled part of the picture, starting at m_offset, over a transparency backdrop. When
// the picture is smaller than the box, the part is centred.
void TPreviewBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  const TBitmap32& bm = m_editor.TheBitmap;
  if (bm.Empty()) {
    return;
  }
  const int w = std::min(width(), bm.s_w);
  const int h = std::min(height(), bm.s_h);
  QImage image = TransparencyBackdropImage(w, h).convertToFormat(QImage::Format_ARGB32);
  bm.PaintPart(image, 0, 0, m_offset.x(), m_offset.y(), w, h, true);
  painter.drawImage((width() - w) / 2, (height() - h) / 2, image);
}

void TPreviewBox::mousePressEvent(QMouseEvent* event) {
  // Remembers the picture point under the pointer, so that dragging keeps that point under it.
  m_grip = event->position().toPoint() + m_offset;
}

void TPreviewBox::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    // Moving the pointer right lowers the offset, so the picture follows the pointer.
    m_offset = m_grip - event->position().toPoint();
    Refresh();
  }
}

void TPreviewBox::mouseDoubleClickEvent(QMouseEvent*) {
  emit DoubleClicked();
}

// The window.

TImageEditorForm::TImageEditorForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ImageEditorForm"));
  setWindowTitle(m_editor.Title());
  // The default choosers. Cancelling the font dialog gives an empty result, just as AskColor does.
  // TChangeForm, TGridForm and the colour buttons all use chooseColor.
  chooseColor = AskColor;
  chooseFont = [this](const QFont& start) -> std::optional<QFont> {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, start, this);
    return ok ? std::optional<QFont>(font) : std::nullopt;
  };
  // The editor reaches the system clipboard only through these two hooks.
  m_editor.ReadClipboard = ReadClipboardPicture;
  m_editor.WriteClipboard = WriteClipboardPicture;

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* menus = new QMenuBar(this);
  root->setMenuBar(menus);
  // BuildCommands creates its menus as children of the window. The parent test keeps only those
  // direct menus for the menu bar.
  BuildCommands();
  for (QMenu* menu : findChildren<QMenu*>()) {
    if (menu->parent() == this) {
      menus->addMenu(menu);
    }
  }
  auto* tools = new QToolBar(this);
  tools->setObjectName(QStringLiteral("ImageToolBar"));
  tools->setIconSize(QSize(20, 20));
  // The toolbar reuses the named commands, so buttons share the commands' shortcuts, enabling and
  // check state. An empty name adds a separator.
  for (const char* name :
       {"Close", "Previous", "Next",    "",       "New",    "Open", "PasteFromFile",
        "Save",  "",         "Undo",    "Redo",   "",       "Cut",  "Copy",
        "Paste", "",         "ZoomOut", "NoZoom", "ZoomIn", "Grid", "Preview"}) {
    if (*name == '\0') {
      tools->addSeparator();
    } else {
      tools->addAction(Command(name));
    }
  }
  root->addWidget(tools);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(4, 4, 4, 4);
  auto* left = new QVBoxLayout;
  left->addWidget(BuildToolPanel());
  left->addWidget(BuildOptionPanel());
  left->addStretch();
  auto* leftPanel = new QWidget;
  leftPanel->setLayout(left);
  auto* leftScroll = new QScrollArea;
  leftScroll->setWidget(leftPanel);
  leftScroll->setWidgetResizable(true);
  leftScroll->setFrameShape(QFrame::NoFrame);
  leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The horizontal bar is off, so the scroll area is made as wide as the panel plus 16 pixels.
  leftScroll->setMinimumWidth(leftPanel->sizeHint().width() + 16);
  body->addWidget(leftScroll);

  m_canvas = new TImageCanvas(m_editor, *this);
  m_hscroll = new QScrollBar(Qt::Horizontal);
  m_vscroll = new QScrollBar(Qt::Vertical);
  auto* view = new QGridLayout;
  view->setSpacing(0);
  view->addWidget(m_canvas, 0, 0);
  view->addWidget(m_vscroll, 0, 1);
  view->addWidget(m_hscroll, 1, 0);
  body->addLayout(view, 1);
  // Sync moves the bars itself while m_syncing is set. The check keeps that from being taken as a
  // user scroll and sent back through SetScroll.
  connect(m_hscroll, &QScrollBar::valueChanged, this, [this](int v) {
    if (!m_syncing) {
      m_editor.SetScroll(v, m_editor.YTop);
      Sync();
    }
  });
  connect(m_vscroll, &QScrollBar::valueChanged, this, [this](int v) {
    if (!m_syncing) {
      m_editor.SetScroll(m_editor.XTop, v);
      Sync();
    }
  });

  auto* right = new QVBoxLayout;
  right->addWidget(BuildColorPanel());
  m_preview = new TPreviewBox(m_editor);
  connect(m_preview, &TPreviewBox::DoubleClicked, this, &TImageEditorForm::ShowPreviewWindow);
  right->addWidget(m_preview);
  right->addStretch();
  body->addLayout(right);
  root->addLayout(body, 1);

  auto* status = new QStatusBar;
  status->setSizeGripEnabled(true);
  const int widths[] = {260, 70, 90, 100, 50};
  // One label per status field, each at least as wide as its entry in widths. Only the first field
  // stretches; UpdateStatus fills them in the same order.
  for (std::size_t i = 0; i < m_status.size(); ++i) {
    m_status[i] = platform::PlainLabel(QString());
    m_status[i]->setMinimumWidth(widths[i]);
    status->addWidget(m_status[i], i == 0 ? 1 : 0);
  }
  root->addWidget(status);

  // The timer runs only while Edit is in exec. A tick is passed on, and the window synced, only
  // when the editor says it wants ticks.
  m_timer = new QTimer(this);
  m_timer->setInterval(200);
  connect(m_timer, &QTimer::timeout, this, [this] {
    if (m_editor.WantsTimer()) {
      m_editor.TimerTick();
      Sync();
    }
  });
  // Paste's enabling depends on the clipboard, so it is checked again whenever the clipboard
  // changes.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &TImageEditorForm::UpdateEnabling);
  resize(900, 640);
  ApplyGlyphs();
  Sync();
}

// Sets every icon from the glyph helpers. The size buttons get drawn dots 2, 5, 8, … pixels wide
// (2 + 3 per size) in the palette's icon ink. The shape style and alignment groups have three
// buttons and the line style group has four, hence tag < 3.
void TImageEditorForm::ApplyGlyphs() {
  for (const auto& [name, action] : m_commands) {
    action->setIcon(CommandGlyph(QString::fromStdString(name)));
  }
  for (const auto& [kind, button] : m_toolButtons) {
    button->setIcon(ToolGlyph(kind));
  }
  for (int tag = 0; tag < 4; ++tag) {
    if (tag < 3) {
      m_shapeStyle->button(tag)->setIcon(ShapeStyleGlyph(tag));
      m_align->button(tag)->setIcon(AlignGlyph(tag));
    }
    m_lineStyle->button(tag)->setIcon(LineStyleGlyph(tag));
  }
  for (std::size_t size = 0; size < m_sizeButtons.size(); ++size) {
    const double diameter = 2 + static_cast<double>(size) * 3;
    QPixmap dot(20, 20);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(platform::IconInk(palette()));
    p.drawEllipse(QRectF(10 - diameter / 2, 10 - diameter / 2, diameter, diameter));
    p.end();
    m_sizeButtons[size]->setIcon(QIcon(dot));
  }
}

void TImageEditorForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The icons take their ink from the palette, so they are redrawn when it changes.
  if (event->type() == QEvent::PaletteChange) {
    ApplyGlyphs();
  }
}

TImageEditorForm::~TImageEditorForm() = default;

QAction* TImageEditorForm::Command(const char* name) const {
  const auto found = m_commands.find(name);
  // Null for a name AddCommand never registered; every name used in this file is registered.
  return found == m_commands.end() ? nullptr : found->second;
}

// Creates a named action, adds it to the menu and to the window so its shortcut works here, and
// records it by name. Running it always ends with Sync, so each command's effect on the editor is
// shown. Without a hint, the tooltip falls back to the caption.
QAction* TImageEditorForm::AddCommand(QMenu* menu, const char* name, const QString& caption,
                                      const QKeySequence& key, const QString& hint,
                                      const std::function<void()>& run) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  if (!key.isEmpty()) {
    action->setShortcut(key);
  }
  action->setStatusTip(hint);
  action->setToolTip(hint.isEmpty() ? caption : hint);
  connect(action, &QAction::triggered, this, [this, run] {
    run();
    Sync();
  });
  menu->addAction(action);
  addAction(action);
  m_commands[name] = action;
  return action;
}

// Effect commands pass a number to Effect, which hands it to ChangeKindOf and ChangeImage; the
// gradient command passes 0.
void TImageEditorForm::BuildCommands() {
  auto* file = new QMenu(QStringLiteral("&File"), this);
  auto* edit = new QMenu(QStringLiteral("&Edit"), this);
  auto* view = new QMenu(QStringLiteral("&View"), this);
  auto* transform = new QMenu(QStringLiteral("&Transform"), this);
  auto* image = new QMenu(QStringLiteral("&Image"), this);
  const auto key = [](const char* text) { return QKeySequence(QLatin1String(text)); };

  AddCommand(file, "New", QStringLiteral("&New..."), key("Ctrl+N"),
             QStringLiteral("Create a new, empty image"), [this] { NewImage(); });
  AddCommand(file, "Open", QStringLiteral("&Open..."), key("Ctrl+O"),
             QStringLiteral("Open an image file for editing"), [this] {
               // Draw_End is called before the picture is replaced; each command that opens a
               // dialog does the same first.
               m_editor.Draw_End();
               if (const auto picture = LoadImageFromDialog(QStringLiteral("Open an Image"))) {
                 m_editor.ReplaceImage(*picture);
               }
             });
  AddCommand(file, "Save", QStringLiteral("&Save as PNG File..."), key("Ctrl+S"),
             QStringLiteral("Save the image as a PNG file"), [this] { SaveAsPng(); });
  file->addSeparator();
  // CloseWith saves and closes; Edit's caller reads -1 or 1 from NextAction to go to a
  // neighbouring subimage, and Close leaves 0.
  AddCommand(file, "Previous", QStringLiteral("&Previous Image"), key("Shift+,"),
             QStringLiteral("Edit the previous subimage of the sprite"), [this] { CloseWith(-1); });
  AddCommand(file, "Next", QStringLiteral("N&ext Image..."), key("Shift+."),
             QStringLiteral("Edit the next subimage of the sprite"), [this] { CloseWith(1); });
  file->addSeparator();
  AddCommand(file, "Close", QStringLiteral("&Close Saving Changes"), key("Alt+F4"),
             QStringLiteral("Close the image editor, saving the changes made"),
             [this] { CloseWith(0); });

  AddCommand(edit, "Undo", QStringLiteral("&Undo"), key("Ctrl+Z"),
             QStringLiteral("Undo the last change"), [this] { m_editor.Undo(); });
  AddCommand(edit, "Redo", QStringLiteral("&Redo"), key("Ctrl+Shift+Z"),
             QStringLiteral("Redo the last undone change"), [this] { m_editor.Redo(); });
  edit->addSeparator();
  AddCommand(edit, "EraseToLeft", QStringLiteral("&Erase to Left Color"), key("Shift+Del"),
             QStringLiteral("Erases the image to the current left color"),
             [this] { m_editor.EraseToLeftColor(); });
  AddCommand(edit, "Delete", QStringLiteral("&Delete"), key("Del"),
             QStringLiteral("Delete the selection"), [this] { m_editor.DeleteSelection(); });
  edit->addSeparator();
  AddCommand(edit, "Cut", QStringLiteral("Cu&t"), key("Ctrl+X"),
             QStringLiteral("Cut the selection to the clipboard"), [this] { m_editor.Cut(); });
  AddCommand(edit, "Copy", QStringLiteral("&Copy"), key("Ctrl+C"),
             QStringLiteral("Copy the selection to the clipboard"), [this] { m_editor.Copy(); });
  AddCommand(edit, "Paste", QStringLiteral("&Paste"), key("Ctrl+V"),
             QStringLiteral("Paste the content from the clipboard"), [this] { m_editor.Paste(); });
  AddCommand(edit, "PasteFromFile", QStringLiteral("Paste from &File..."), key("Ctrl+Alt+V"),
             QStringLiteral("Paste the image from a file"), [this] {
               m_editor.Draw_End();
               if (const auto picture = LoadImageFromDialog(QStringLiteral("Paste an Image"))) {
                 m_editor.PasteBitmap(*picture);
               }
             });
  edit->addSeparator();
  AddCommand(edit, "SelectAll", QStringLiteral("Select &All"), key("Ctrl+A"),
             QStringLiteral("Select the complete image"), [this] { m_editor.SelectAll(); });

  QAction* zoomIn = AddCommand(view, "ZoomIn", QStringLiteral("Zoom &In"), key("Ctrl++"),
                               QStringLiteral("Zoom in"), [this] {
                                 // The pointer's position in canvas coordinates is passed to
                                 // ZoomIn. It may lie outside the canvas when the command comes
                                 // from the menu or a shortcut.
                                 const QPoint at = m_canvas->mapFromGlobal(QCursor::pos());
                                 m_editor.ZoomIn(at.x(), at.y());
                               });
  // Keyboards differ in where "+" lies; Ctrl+= is the same key unshifted on many.
  zoomIn->setShortcuts({key("Ctrl++"), key("Ctrl+=")});
  AddCommand(view, "ZoomOut", QStringLiteral("Zoom &Out"), key("Ctrl+-"),
             QStringLiteral("Zoom out"), [this] {
               const QPoint at = m_canvas->mapFromGlobal(QCursor::pos());
               m_editor.ZoomOut(at.x(), at.y());
             });
  AddCommand(view, "NoZoom", QStringLiteral("&No Zoom"), key("Ctrl+0"),
             QStringLiteral("Show image in original size"), [this] { m_editor.NoZoom(); });
  view->addSeparator();
  QAction* grid =
      AddCommand(view, "Grid", QStringLiteral("Toggle &Grid"), key("Ctrl+G"),
                 QStringLiteral("Toggles whether the grid must be shown when zooming in"), [this] {
                   // A checkable action has already toggled when triggered fires, so its new state
                   // is read back into the editor.
                   m_editor.ShowGrid = Command("Grid")->isChecked();
                   m_editor.DrawImage();
                 });
  grid->setCheckable(true);
  AddCommand(view, "GridOptions", QStringLiteral("G&rid Options..."), key("Ctrl+R"), QString(),
             [this] {
               // The picture is redrawn only when the grid form is accepted.
               TGridForm form(m_editor.Grid, this, chooseColor);
               if (form.exec() == QDialog::Accepted) {
                 m_editor.DrawImage();
               }
             });
  QAction* preview = AddCommand(view, "Preview", QStringLiteral("Show &Preview"), key("Ctrl+P"),
                                QStringLiteral("Show a preview of the image"), [this] {
                                  m_editor.ShowPreview = Command("Preview")->isChecked();
                                  m_preview->setVisible(m_editor.ShowPreview);
                                  if (!m_editor.ShowPreview && m_previewWindow) {
                                    m_previewWindow->hide();
                                  }
                                });
  preview->setCheckable(true);
  preview->setChecked(true);
  AddCommand(view, "Transparency", QStringLiteral("Set &Transparency Background..."), key("Ctrl+T"),
             QStringLiteral("Set the background used to indicate transparency"), [this] {
               // A new backdrop invalidates the canvas's cached pattern and the preview, so both
               // are rebuilt.
               if (ShowTransparencySettings(this)) {
                 m_canvas->BackdropChanged();
                 m_preview->Refresh();
               }
             });

  // Captures by reference only while BuildCommands runs; each command it makes captures this and
  // kind by value.
  const auto effect = [&](QMenu* menu, const char* name, const char* caption, const char* shortcut,
                          const char* hint, std::int32_t kind) {
    AddCommand(menu, name, QString::fromUtf8(caption), key(shortcut), QString::fromUtf8(hint),
               [this, kind] { Effect(kind); });
  };
  effect(transform, "Shift", "&Shift...", "Ctrl+Alt+S", "Shift the image", 1);
  effect(transform, "MirrorFlip", "&Mirror/Flip...", "Ctrl+Alt+M",
         "Mirror the image horizontally or flip vertically", 2);
  effect(transform, "Rotate", "&Rotate...", "Ctrl+Alt+R", "Rotate the image over an angle", 3);
  effect(transform, "Scale", "Sc&ale...", "Ctrl+Alt+A",
         "Scale the size of the image without changing the canvas size", 4);
  effect(transform, "Skew", "S&kew...", "Ctrl+Alt+K", "Skew the image", 8);
  transform->addSeparator();
  AddCommand(transform, "ResizeCanvas", QStringLiteral("Resize &Canvas..."), key("Ctrl+Alt+C"),
             QStringLiteral("Resize the canvas"), [this] { ResizeCanvas(false); });
  AddCommand(transform, "Stretch", QStringLiteral("Str&etch..."), key("Ctrl+Alt+E"),
             QStringLiteral("Stretch the image to a new size"), [this] { ResizeCanvas(true); });
  AddCommand(transform, "Crop", QStringLiteral("Cro&p..."), key("Ctrl+Alt+P"),
             QStringLiteral("Crop the image to remove the tranparent space around it"),
             [this] { Crop(); });

  effect(image, "BlackWhite", "Black and &White...", "Ctrl+Shift+W", "Turn the image grayscale",
         12);
  effect(image, "Colorize", "&Colorize...", "Ctrl+Shift+C", "Colorize the image", 13);
  effect(image, "ColorizePartial", "C&olorize Partial...", "Ctrl+Shift+O",
         "Colorize only part of the image", 14);
  effect(image, "Intensity", "&Intensity", "Ctrl+Shift+I",
         "Change the intensity and value of the image", 15);
  effect(image, "Invert", "In&vert...", "Ctrl+Shift+V", "Invert the colors of the image", 16);
  effect(image, "Opaque", "&Make Opaque...", "Ctrl+Shift+M", "Make the image opague", 17);
  effect(image, "EraseColor", "&Erase a Color...", "Ctrl+Shift+E",
         "Erase an indicated color, making it transparent", 18);
  effect(image, "SmoothEdges", "&Smooth Edges...", "Ctrl+Shift+S",
         "Smooth the edges of the image, making them partially transparent", 19);
  effect(image, "Opacity", "O&pacity...", "Ctrl+Shift+P", "Change the opacity of the image", 20);
  AddCommand(image, "SetAlpha", QStringLiteral("Set &Alpha from File..."), key("Ctrl+Shift+A"),
             QStringLiteral("Sets the alpha transparency value based on the color in an image"),
             [this] {
               m_editor.Draw_End();
               if (const auto mask = LoadImageFromDialog(QStringLiteral("Open an Image"))) {
                 // setOverrideCursor stacks in Qt, so each call is paired with
                 // restoreOverrideCursor.
                 QApplication::setOverrideCursor(Qt::BusyCursor);
                 m_editor.SetAlphaFrom(*mask);
                 QApplication::restoreOverrideCursor();
               }
             });
  image->addSeparator();
  effect(image, "Fade", "&Fade...", "Ctrl+Shift+F", "Fade the image to a color", 21);
  effect(image, "Blur", "&Blur...", "Ctrl+Shift+B", "Blur the image", 22);
  effect(image, "Sharpen", "S&harpen...", "Ctrl+Shift+H", "Sharpen the image", 27);
  effect(image, "Outline", "O&utline...", "Ctrl+Shift+U", "Add an outline to the image", 23);
  effect(image, "Shadow", "Sha&dow...", "Ctrl+Shift+D", "Add a shadow to the image", 24);
  effect(image, "Glow", "&Glow...", "Ctrl+Shift+G", "Add a glow around the image", 25);
  effect(image, "Buttonize", "B&uttonize...", "Ctrl+Shift+N", "Create a button out of the image",
         26);
  AddCommand(image, "Gradient", QStringLiteral("G&radient Fill..."), key("Ctrl+Shift+R"),
             QStringLiteral("Fills the image with a gradient using the two colors"),
             [this] { Effect(0); });
}

// The tool buttons sit three to a row. They are checkable but not grouped, so UpdateToolControls
// checks only the one that matches DrawKind.
QWidget* TImageEditorForm::BuildToolPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  static const struct {
    std::int32_t kind;
    const char* name;
    const char* hint;
  } kTools[] = {{kToolPaint, "PaintBtn", "Draw on the image (D)"},
                {kToolSpray, "SprayBtn", "Spray paint on the image (A)"},
                {kToolErase, "EraseBtn", "Erase parts of the image (E)"},
                {kToolGetColor, "GetColorBtn", "Pick a color from the image (C)"},
                {kToolFill, "FillBtn", "Fill an area (F)"},
                {kToolChangeColor, "ColorChangeBtn", "Change all pixels with the same color (H)"},
                {kToolLine, "LineBtn", "Draw a line (L)"},
                {kToolPolygon, "PolygonBtn", "Draw a polygon (P)"},
                {kToolText, "TextBtn", "Draw text (T)"},
                {kToolRectangle, "RectangleBtn", "Draw a rectangle (R)"},
                {kToolEllipse, "EllipseBtn", "Draw an ellipse (I)"},
                {kToolRoundRect, "RoundRectBtn", "Draw a rounded rectangle (O)"},
                {kToolSelectRect, "SRectBtn", "Selecting a region (S)"},
                {kToolSelectWand, "SWandBtn", "Selecting using a magic wand (W)"},
                {kToolSelectSpray, "SSprayBtn", "Selecting by spraying (Y)"}};
  int i = 0;
  for (const auto& tool : kTools) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(tool.name));
    button->setToolTip(QString::fromUtf8(tool.hint));
    button->setIconSize(QSize(24, 24));
    button->setCheckable(true);
    button->setAutoRaise(true);
    const std::int32_t kind = tool.kind;
    connect(button, &QToolButton::clicked, this, [this, kind] {
      m_editor.SelectTool(kind);
      Sync();
    });
    grid->addWidget(button, i / 3, i % 3);
    m_toolButtons[kind] = button;
    ++i;
  }
  column->addLayout(grid);

  auto* sizes = new QGroupBox(QStringLiteral(" Size "));
  auto* sizeRow = new QHBoxLayout(sizes);
  sizeRow->setSpacing(1);
  // Six size buttons, 0 to 5. Like the other option controls, they set their value through
  // SetSetting.
  for (std::int32_t size = 0; size <= 5; ++size) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("Size%1Btn").arg(size));
    button->setCheckable(true);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this,
            [this, size] { SetSetting([this, size] { m_editor.DrawSize = size; }); });
    sizeRow->addWidget(button);
    m_sizeButtons[static_cast<std::size_t>(size)] = button;
  }
  column->addWidget(sizes);
  return panel;
}

// Each option group is a box recorded in m_groups under its flag. UpdateToolControls shows only
// the boxes whose flags are in the editor's Groups.
QWidget* TImageEditorForm::BuildOptionPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  // Builds an exclusive button group tagged 0 to count-1. A click passes the tag to set through
  // SetSetting.
  const auto styleButtons = [this](QButtonGroup*& group, int count, const char* prefix,
                                   QHBoxLayout* row, const std::function<void(int)>& set) {
    group = new QButtonGroup(this);
    for (int tag = 0; tag < count; ++tag) {
      auto* button = new QToolButton;
      button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(tag));
      button->setCheckable(true);
      button->setAutoRaise(true);
      group->addButton(button, tag);
      row->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this,
            [this, set](int tag) { SetSetting([set, tag] { set(tag); }); });
  };
  // Both anti-alias boxes write the same AntiAlias flag, and UpdateToolControls sets both from it.
  const auto antiAlias = [this](QCheckBox*& box) {
    box = new QCheckBox(QStringLiteral("Anti-alias"));
    connect(box, &QCheckBox::toggled, this,
            [this](bool on) { SetSetting([this, on] { m_editor.AntiAlias = on; }); });
    return box;
  };

  auto* shape = new QGroupBox(QStringLiteral(" Shape "));
  auto* shapeLayout = new QVBoxLayout(shape);
  auto* shapeRow = new QHBoxLayout;
  // Tag 0 means outline only, 1 outline and fill, 2 fill only: fill is on above 0 and outline
  // below 2.
  styleButtons(m_shapeStyle, 3, "ShapeStyle", shapeRow, [this](int tag) {
    m_editor.ShapeFill = tag > 0;
    m_editor.ShapeOutline = tag < 2;
  });
  shapeLayout->addLayout(shapeRow);
  shapeLayout->addWidget(antiAlias(m_shapeAntiAlias));
  m_groups[kGroupShape] = shape;

  auto* line = new QGroupBox(QStringLiteral(" Line "));
  auto* lineLayout = new QVBoxLayout(line);
  auto* lineRow = new QHBoxLayout;
  styleButtons(m_lineStyle, 4, "LineStyle", lineRow, [this](int tag) { m_editor.LineStyle = tag; });
  lineLayout->addLayout(lineRow);
  lineLayout->addWidget(antiAlias(m_lineAntiAlias));
  m_groups[kGroupLine] = line;

  // The slider and spin box share a range and write the same setting. Sync then sets both, so they
  // agree after either moves. The m_syncing check turns that echo into a no-op.
  const auto bar = [this](QSlider*& slider, QSpinBox*& spin, int maximum, const char* name,
                          QVBoxLayout* into, const std::function<void(int)>& set) {
    slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QLatin1String(name) + QStringLiteral("Bar"));
    slider->setRange(0, maximum);
    spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
    spin->setRange(0, maximum);
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(spin);
    into->addLayout(row);
    const auto apply = [this, set](int v) {
      if (!m_syncing) {
        SetSetting([set, v] { set(v); });
      }
    };
    connect(slider, &QSlider::valueChanged, this, apply);
    connect(spin, &QSpinBox::valueChanged, this, apply);
  };

  auto* tolerance = new QGroupBox(QStringLiteral(" Tolerance "));
  auto* toleranceLayout = new QVBoxLayout(tolerance);
  // Tolerance runs from 0 to 64; hardness, below, runs from 0 to 255.
  bar(m_toleranceBar, m_toleranceValue, 64, "Tolerance", toleranceLayout,
      [this](int v) { m_editor.FillTolerance = v; });
  m_colorOnly = new QCheckBox(QStringLiteral("Color only"));
  connect(m_colorOnly, &QCheckBox::toggled, this,
          [this](bool on) { SetSetting([this, on] { m_editor.FillColorOnly = on; }); });
  toleranceLayout->addWidget(m_colorOnly);
  m_groups[kGroupTolerance] = tolerance;

  auto* font = new QGroupBox(QStringLiteral(" Font "));
  auto* fontRow = new QHBoxLayout(font);
  m_fontButton = new QPushButton(QStringLiteral("Aa"));
  m_fontButton->setObjectName(QStringLiteral("FontBtn"));
  connect(m_fontButton, &QPushButton::clicked, this, &TImageEditorForm::ChooseFont);
  fontRow->addWidget(m_fontButton);
  styleButtons(m_align, 3, "Align", fontRow, [this](int tag) { m_editor.DrawAlign = tag; });
  m_groups[kGroupFont] = font;

  auto* hardness = new QGroupBox(QStringLiteral(" Hardness "));
  auto* hardnessLayout = new QVBoxLayout(hardness);
  bar(m_hardnessBar, m_hardnessValue, 255, "Hardness", hardnessLayout,
      [this](int v) { m_editor.SprayHardness = v; });
  m_groups[kGroupHardness] = hardness;

  auto* mode = new QGroupBox(QStringLiteral(" Color Mode "));
  auto* modeRow = new QHBoxLayout(mode);
  // The radio ids are the editor's blend modes, so a clicked id goes straight into DrawMode.
  m_colorMode = new QButtonGroup(this);
  auto* blend = new QRadioButton(QStringLiteral("Blend"));
  auto* replace = new QRadioButton(QStringLiteral("Replace"));
  m_colorMode->addButton(blend, kBlendNormal);
  m_colorMode->addButton(replace, kBlendCopy);
  modeRow->addWidget(blend);
  modeRow->addWidget(replace);
  connect(m_colorMode, &QButtonGroup::idClicked, this,
          [this](int id) { SetSetting([this, id] { m_editor.DrawMode = id; }); });
  m_groups[kGroupColorMode] = mode;

  for (QGroupBox* group : {shape, line, tolerance, font, hardness, mode}) {
    column->addWidget(group);
  }
  return panel;
}

QWidget* TImageEditorForm::BuildColorPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  m_leftColor = new QPushButton;
  m_leftColor->setObjectName(QStringLiteral("LeftColBut"));
  m_leftColor->setToolTip(QStringLiteral("Click to change the left drawing color"));
  m_rightColor = new QPushButton;
  m_rightColor->setObjectName(QStringLiteral("RightColBut"));
  m_rightColor->setToolTip(QStringLiteral("Click to change the right drawing color"));
  for (QPushButton* button : {m_leftColor, m_rightColor}) {
    button->setFixedSize(56, 28);
    buttons->addWidget(button);
  }
  connect(m_leftColor, &QPushButton::clicked, this, [this] { ChooseButtonColor(false); });
  connect(m_rightColor, &QPushButton::clicked, this, [this] { ChooseButtonColor(true); });
  column->addLayout(buttons);

  // The picker bitmaps are kept because clicks read their colour from these bitmaps, not from the
  // labels' pixmaps.
  m_paletteColors = PaletteBitmap(120, 72);
  m_fieldColors = HueSaturationField(120, 72);
  const auto picker = [this](QLabel*& label, const TBitmap32& colors, const char* name) {
    label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setPixmap(QPixmap::fromImage(colors.CreateBitmap()));
    label->setFixedSize(colors.s_w, colors.s_h);
    label->setCursor(Qt::CrossCursor);
    // The window filters the labels' mouse events; eventFilter turns them into colour picks.
    label->installEventFilter(this);
  };
  picker(m_palette, m_paletteColors, "ColorImage1");
  picker(m_field, m_fieldColors, "ColorImage2");
  column->addWidget(m_palette);
  column->addWidget(m_field);

  auto* opacity = new QGroupBox(QStringLiteral(" Opacity "));
  auto* opacityRow = new QHBoxLayout(opacity);
  m_alphaBar = new QSlider(Qt::Horizontal);
  m_alphaBar->setObjectName(QStringLiteral("AlphaBar"));
  m_alphaBar->setRange(0, 255);
  m_alphaValue = new QSpinBox;
  m_alphaValue->setObjectName(QStringLiteral("AlphaValue"));
  m_alphaValue->setRange(0, 255);
  opacityRow->addWidget(m_alphaBar, 1);
  opacityRow->addWidget(m_alphaValue);
  // Alpha goes through SetAlpha and not SetSetting. Sync's echo into both controls is ignored
  // through m_syncing.
  const auto setAlpha = [this](int v) {
    if (!m_syncing) {
      m_editor.SetAlpha(v);
      Sync();
    }
  };
  connect(m_alphaBar, &QSlider::valueChanged, this, setAlpha);
  connect(m_alphaValue, &QSpinBox::valueChanged, this, setAlpha);
  column->addWidget(opacity);
  return panel;
}

// The common path for option controls. It does nothing while Sync is writing the controls, whose
// change signals would otherwise store the same values again. Otherwise it applies the change,
// lets the editor take it up through Draw_Update and NoteTool, and syncs the window.
void TImageEditorForm::SetSetting(const std::function<void()>& set) {
  if (m_syncing) {
    return;
  }
  set();
  m_editor.Draw_Update();
  m_editor.NoteTool();
  Sync();
}

// Installed on the picker labels, and on the whole application while the window is shown. It
// therefore sees key presses for every widget before that widget does.
bool TImageEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_palette || watched == m_field) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Both a press and a move pick, so dragging over a picker keeps choosing. The event is
      // consumed.
      PickFromPicker(static_cast<QLabel*>(watched),
                     watched == m_palette ? m_paletteColors : m_fieldColors, mouse);
      return true;
    }
    return false;
  }
  // The window sees typed keys before its controls: Esc ends the tool's operation and the tool
  // letters choose tools; digits and Backspace go on to the number fields.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys meant for other windows, such as an effect dialog opened from here, pass through
    // untouched.
    if (widget == nullptr || widget->window() != this) {
      return false;
    }
    // Combinations with Ctrl or Alt are left for the shortcuts.
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
      return false;
    }
    if (key->key() == Qt::Key_Escape) {
      // Esc reaches the editor as a null character with the second argument set, and it is always
      // consumed.
      m_editor.Key(QChar(), true);
      Sync();
      return true;
    }
    const QString text = key->text();
    // '<' and '>' run the subimage commands directly, because this filter sees the key before any
    // shortcut does.
    if (text == QLatin1String("<") || text == QLatin1String(">")) {
      Command(text == QLatin1String("<") ? "Previous" : "Next")->trigger();
      return true;
    }
    // Only single characters from a fresh press go to the editor, which returns whether it used
    // the key. Unused keys, such as digits, reach the focused control.
    if (text.size() == 1 && !key->isAutoRepeat()) {
      const bool handled = m_editor.Key(text.at(0), false);
      Sync();
      return handled;
    }
  }
  return false;
}

void TImageEditorForm::PickFromPicker(QLabel*, const TBitmap32& colors, QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Points outside the picker bitmap, and moves with neither left nor right button held, are
  // ignored.
  if (at.x() < 0 || at.y() < 0 || at.x() >= colors.s_w || at.y() >= colors.s_h) {
    return;
  }
  // On a press, buttons() already includes the pressed button. A right button sets the right
  // colour; anything else sets the left one.
  const bool right =
      (event->buttons() & Qt::RightButton) != 0 || event->button() == Qt::RightButton;
  if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton))) {
    return;
  }
  m_editor.SetColor(right, ColorFromColor32(colors.GetPixel(at.x(), at.y())));
  Sync();
}

void TImageEditorForm::ChooseButtonColor(bool right) {
  const TColor32 current = right ? m_editor.RightColor : m_editor.LeftColor;
  // The chooser starts at the current colour. A cancel changes nothing and skips Sync.
  if (const std::optional<QColor> chosen = chooseColor(ColorFromColor32(current).ToQColor())) {
    m_editor.SetColor(right, platform::TColor::FromQColor(*chosen));
    Sync();
  }
}

void TImageEditorForm::ChooseFont() {
  if (const std::optional<QFont> font = chooseFont(m_editor.DrawFont)) {
    // font is captured by reference. SetSetting runs the function before it returns, while font
    // still exists.
    SetSetting([this, &font] { m_editor.DrawFont = *font; });
  }
}

// Ends drawing and opens the effect's dialog on the picture. The sprite check box stays hidden
// because of false. On OK the dialog has stored its settings, and the editor applies the effect.
// Nothing happens when there is no picture or when ChangeKindOf returns no dialog kind for the
// number.
void TImageEditorForm::Effect(std::int32_t kind) {
  m_editor.Draw_End();
  if (!m_editor.HasPicture()) {
    return;
  }
  const std::optional<TChangeKind> change =
      kind == 0 ? std::optional(TChangeKind::Gradient) : CImageEditor::ChangeKindOf(kind);
  if (!change) {
    return;
  }
  TChangeForm form(*change, m_editor.TheBitmap, false, this, chooseColor);
  if (form.exec() != QDialog::Accepted) {
    return;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // 0 is the gradient fill, which has its own call; every other number goes to ChangeImage.
  kind == 0 ? m_editor.ApplyGradient() : m_editor.ChangeImage(kind);
  QApplication::restoreOverrideCursor();
}

// One dialog serves both commands: the canvas resize shows the anchor position and the stretch
// shows quality. m_resize keeps the choices between runs; only the size is reset to the current
// picture each time.
void TImageEditorForm::ResizeCanvas(bool stretch) {
  m_editor.Draw_End();
  m_resize.width = m_editor.TheBitmap.s_w;
  m_resize.height = m_editor.TheBitmap.s_h;
  m_resize.showPosition = !stretch;
  m_resize.showQuality = stretch;
  m_resize.showOrigin = false;
  TResizeDialog dialog(m_resize, this);
  if (stretch) {
    dialog.setWindowTitle(QStringLiteral("Stretch Images"));
  }
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // 5 resizes the canvas using the chosen corner; 6 stretches using the chosen quality.
  m_editor.ChangeImage(stretch ? 6 : 5, m_resize.width, m_resize.height,
                       stretch ? m_resize.quality : m_resize.corner);
  QApplication::restoreOverrideCursor();
}

void TImageEditorForm::Crop() {
  m_editor.Draw_End();
  // One number from 0 to 10000, starting at 0, passed to ChangeImage(7). A cancelled prompt does
  // nothing.
  const auto answer = platform::Ui::Current().PromptNumbers(
      QStringLiteral("Cropping the Images"), {{QStringLiteral("Border size:"), 0, 0, 10000}});
  if (answer) {
    m_editor.ChangeImage(7, answer->at(0));
  }
}

void TImageEditorForm::NewImage() {
  m_editor.Draw_End();
  // When the size is fixed, the editor makes the new image without asking. Otherwise width and
  // height are asked for, starting at the editor's defaults, each from 0 to 1000000.
  if (!m_editor.CanResize) {
    m_editor.NewImage(std::nullopt);
    return;
  }
  const auto [w, h] = m_editor.NewImageDefaults();
  const auto answer = platform::Ui::Current().PromptNumbers(
      QStringLiteral("Create a new image"),
      {{QStringLiteral("Width:"), w, 0, 1000000}, {QStringLiteral("Height:"), h, 0, 1000000}});
  if (answer) {
    m_editor.NewImage(std::pair{answer->at(0), answer->at(1)});
  }
}

void TImageEditorForm::SaveAsPng() {
  m_editor.Draw_End();
  std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Image as a PNG file"), QStringLiteral("PNG files (*.png)"), QString());
  // A cancel or an empty name saves nothing.
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // A name without an extension gets .png; a name with any other extension is kept as typed.
  if (QFileInfo(fileName).suffix().isEmpty()) {
    fileName += QStringLiteral(".png");
  }
  if (!SaveToImageFile(m_editor.TheBitmap, fileName)) {
    platform::Ui::Current().Message(QStringLiteral("Failed to save the image."),
                                    platform::Ui::MessageKind::Error);
  }
}

void TImageEditorForm::CloseWith(std::int32_t nextaction) {
  // The editor is given nextaction, which Edit later reads back from NextAction. accept ends the
  // exec in Edit.
  m_editor.CloseSaving(nextaction);
  accept();
}

void TImageEditorForm::closeEvent(QCloseEvent* event) {
  // The editor can refuse to close, which keeps the window open. Otherwise the preview window is
  // hidden along with it.
  if (!m_editor.MayClose()) {
    event->ignore();
    return;
  }
  if (m_previewWindow) {
    m_previewWindow->hide();
  }
  QDialog::closeEvent(event);
}

void TImageEditorForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The application-wide filter lives only while the window is shown; hideEvent removes it again.
  qApp->installEventFilter(this);
  platform::KeepOnScreen(this);
}

void TImageEditorForm::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(event);
}

void TImageEditorForm::ShowPreviewWindow() {
  // Built once and reused on later double clicks.
  if (!m_previewWindow) {
    m_previewWindow = new QDialog(this);
    m_previewWindow->setObjectName(QStringLiteral("PreviewWindow"));
    m_previewWindow->setWindowTitle(QStringLiteral("Image Preview"));
    auto* layout = new QVBoxLayout(m_previewWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    m_previewPicture = new QLabel;
    scroll->setWidget(m_previewPicture);
    layout->addWidget(scroll);
  }
  const TBitmap32& bm = m_editor.TheBitmap;
  // The window is the picture plus 16 pixels; any size below 184 becomes 200. A picture 100 wide
  // gives 116, so the width is 200; a picture 170 wide gives 186.
  const int w = bm.s_w + 16 >= 184 ? bm.s_w + 16 : 200;
  const int h = bm.s_h + 16 >= 184 ? bm.s_h + 16 : 200;
  m_previewWindow->resize(w, h);
  m_previewPicture->setPixmap(PictureOverBackdrop(bm));
  m_previewPicture->adjustSize();
  m_previewWindow->show();
  platform::KeepOnScreen(m_previewWindow);
}

// Fits the scroll bars to the zoomed picture. Each range is zoomed size minus view size, at least
// 0 and capped at INT_MAX/2. A zoomed width of 1500 in a view 600 wide gives 0..900 with a page of
// 600. A single step is ScaleFactor/100, at least 1.
void TImageEditorForm::AdaptView() {
  const int viewW = m_canvas->width();
  const int viewH = m_canvas->height();
  const auto range = [](std::int64_t zoomed, int view) {
    return static_cast<int>(std::clamp<std::int64_t>(zoomed - view, 0, INT_MAX / 2));
  };
  m_hscroll->setVisible(m_editor.ZoomedWidth() > viewW);
  m_vscroll->setVisible(m_editor.ZoomedHeight() > viewH);
  m_hscroll->setRange(0, range(m_editor.ZoomedWidth(), viewW));
  m_vscroll->setRange(0, range(m_editor.ZoomedHeight(), viewH));
  m_hscroll->setPageStep(viewW);
  m_vscroll->setPageStep(viewH);
  m_hscroll->setSingleStep(std::max(1, m_editor.ScaleFactor / 100));
  m_vscroll->setSingleStep(std::max(1, m_editor.ScaleFactor / 100));
  // Setting the values fires valueChanged. The scroll handlers ignore it because Sync has
  // m_syncing set while it calls this.
  m_hscroll->setValue(static_cast<int>(std::min<std::int64_t>(m_editor.XTop, INT_MAX / 2)));
  m_vscroll->setValue(static_cast<int>(std::min<std::int64_t>(m_editor.YTop, INT_MAX / 2)));
  m_canvas->RepaintAll();
}

// Updates only what TakeChanges names. A view change redraws everything, while a picture change
// redraws only its rectangle; an empty rectangle has Right < Left. The preview, tool controls,
// colours, status, enabling and title follow as needed. A call made during Sync returns at once.
void TImageEditorForm::Sync() {
  if (m_syncing) {
    return;
  }
  m_syncing = true;
  const RViewChanges changes = m_editor.TakeChanges();
  if (changes.view) {
    AdaptView();
  } else if (changes.picture.Right >= changes.picture.Left) {
    m_canvas->RepaintPicture(changes.picture);
  }
  if (changes.view || changes.picture.Right >= changes.picture.Left) {
    m_preview->Refresh();
    if (m_previewWindow && m_previewWindow->isVisible()) {
      m_previewPicture->setPixmap(PictureOverBackdrop(m_editor.TheBitmap));
      m_previewPicture->adjustSize();
    }
  }
  // Sync follows every pointer move: only what the editor names is brought up to date.
  const bool pictureChanged = changes.view || changes.picture.Right >= changes.picture.Left;
  if (changes.tool) {
    UpdateToolControls();
  }
  if (changes.colors) {
    UpdateColorControls();
  }
  if (changes.status || changes.tool || pictureChanged) {
    UpdateStatus();
  }
  if (changes.tool || pictureChanged) {
    UpdateEnabling();
    setWindowTitle(m_editor.Title());
  }
  m_syncing = false;
}

void TImageEditorForm::UpdateToolControls() {
  // Writes every tool setting back into its control. The clamps keep a style or alignment outside
  // the button range from selecting a button that does not exist.
  for (const auto& [kind, button] : m_toolButtons) {
    button->setChecked(kind == m_editor.DrawKind);
  }
  for (std::size_t size = 0; size < m_sizeButtons.size(); ++size) {
    m_sizeButtons[size]->setChecked(static_cast<std::int32_t>(size) == m_editor.DrawSize);
  }
  for (const auto& [group, box] : m_groups) {
    box->setVisible((m_editor.Groups & group) != 0);
  }
  m_shapeStyle->button(m_editor.ShapeFill ? (m_editor.ShapeOutline ? 1 : 2) : 0)->setChecked(true);
  m_lineStyle->button(std::clamp(m_editor.LineStyle, 0, 3))->setChecked(true);
  m_align->button(std::clamp(m_editor.DrawAlign, 0, 2))->setChecked(true);
  m_shapeAntiAlias->setChecked(m_editor.AntiAlias);
  m_lineAntiAlias->setChecked(m_editor.AntiAlias);
  m_toleranceBar->setValue(m_editor.FillTolerance);
  m_toleranceValue->setValue(m_editor.FillTolerance);
  m_colorOnly->setChecked(m_editor.FillColorOnly);
  m_hardnessBar->setValue(m_editor.SprayHardness);
  m_hardnessValue->setValue(m_editor.SprayHardness);
  // Any mode other than copy shows as Blend.
  m_colorMode->button(m_editor.DrawMode == kBlendCopy ? kBlendCopy : kBlendNormal)
      ->setChecked(true);
  QFont caption = m_editor.DrawFont;
  // The font button shows the drawing font at most 32 points. pointSize is -1 for a font set in
  // pixels, and then 10 is used.
  caption.setPointSize(std::min(caption.pointSize() > 0 ? caption.pointSize() : 10, 32));
  m_fontButton->setFont(caption);
  m_canvas->setCursor(NamedCursor(m_editor.ToolCursor));
}

// QColor::name gives #rrggbb, so the buttons show the colours without alpha; alpha has its own
// slider.
void TImageEditorForm::UpdateColorControls() {
  const auto paint = [](QPushButton* button, TColor32 color) {
    button->setStyleSheet(
        QStringLiteral("background-color: %1").arg(ColorFromColor32(color).ToQColor().name()));
  };
  paint(m_leftColor, m_editor.LeftColor);
  paint(m_rightColor, m_editor.RightColor);
  m_alphaBar->setValue(m_editor.ColorAlpha);
  m_alphaValue->setValue(m_editor.ColorAlpha);
}

void TImageEditorForm::UpdateStatus() {
  const QStringList texts = m_editor.StatusTexts();
  for (std::size_t i = 0; i < m_status.size(); ++i) {
    // QStringList::value gives an empty string past the end, so when there are fewer texts the
    // remaining fields are cleared.
    m_status[i]->setText(texts.value(static_cast<qsizetype>(i)));
  }
}

// Effects and Save need a picture. Open and the size commands are hidden, not just disabled, when
// the picture's size is fixed. Previous and Next both show when either neighbour exists, and each
// is enabled only when its own neighbour exists.
void TImageEditorForm::UpdateEnabling() {
  const bool picture = m_editor.HasPicture();
  for (const char* name : {"Shift",           "MirrorFlip", "Rotate",   "Scale",      "Skew",
                           "ResizeCanvas",    "Stretch",    "Crop",     "BlackWhite", "Colorize",
                           "ColorizePartial", "Intensity",  "Invert",   "Opaque",     "EraseColor",
                           "SmoothEdges",     "Opacity",    "SetAlpha", "Fade",       "Blur",
                           "Sharpen",         "Outline",    "Shadow",   "Glow",       "Buttonize",
                           "Gradient"}) {
    Command(name)->setEnabled(picture);
  }
  for (const char* name : {"Open", "ResizeCanvas", "Stretch", "Crop"}) {
    Command(name)->setVisible(m_editor.CanResize);
  }
  Command("Save")->setEnabled(picture);
  Command("Undo")->setEnabled(m_editor.CanUndo());
  Command("Redo")->setEnabled(m_editor.CanRedo());
  const bool cut = m_editor.CanCut();
  Command("Cut")->setEnabled(cut);
  Command("Copy")->setEnabled(cut);
  Command("Delete")->setEnabled(cut);
  // Paste needs a picture to paste into and an image on the clipboard.
  Command("Paste")->setEnabled(picture && ClipboardHasPicture());
  Command("ZoomIn")->setEnabled(m_editor.CanZoomIn());
  Command("ZoomOut")->setEnabled(m_editor.CanZoomOut());
  Command("Grid")->setChecked(m_editor.ShowGrid);
  const bool browsing = m_editor.HasNext || m_editor.HasPrevious;
  Command("Previous")->setVisible(browsing);
  Command("Next")->setVisible(browsing);
  Command("Previous")->setEnabled(m_editor.HasPrevious);
  Command("Next")->setEnabled(m_editor.HasNext);
}

// Runs the window modally on bitmap: Begin loads it, the timer runs for the session, and Finish
// follows exec. The bitmap is written back only when the editor saves changes. The result is true
// only when it also changed. The editor's copy is then dropped so it is not held between sessions.
bool TImageEditorForm::Edit(TBitmap32& bitmap, const QString& name, bool canresize,
                            std::int32_t& nextaction, bool hasnext, bool hasprevious,
                            bool resetzoom, const TBitmap32* ghosts) {
  m_editor.Begin(bitmap, name, canresize, hasnext, hasprevious, resetzoom, ghosts);
  Sync();
  m_timer->start();
  exec();
  m_timer->stop();
  m_editor.Finish();
  nextaction = m_editor.NextAction;
  const bool changed = m_editor.SaveChanges && m_editor.IsChanged;
  if (m_editor.SaveChanges) {
    bitmap = m_editor.TheBitmap;
  }
  m_editor.TheBitmap = TBitmap32();
  return changed;
}

TImageEditorForm& ImageEditorForm() {
  // One form for the whole application, created on first use with the active window as parent and
  // deleted when the application quits. QPointer becomes null once the form is deleted, and a new
  // one is then made.
  static QPointer<TImageEditorForm> form;
  if (!form) {
    form = new TImageEditorForm(QApplication::activeWindow());
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
  }
  return *form;
}

bool EditImage(TBitmap32& bitmap, const QString& name, bool canresize, std::int32_t& nextaction,
               bool hasnext, bool hasprevious, bool resetzoom, const TBitmap32* ghosts,
               QString* keptFile) {
  const QString outside = OutsideEditor() ? OutsideEditor()() : QString();
  // When the outside-editor hook names an existing file, EditImageExternally is used with that
  // path. The active window stays hidden meanwhile and nextaction is 0; otherwise the shared form
  // edits the picture.
  if (!outside.isEmpty() && QFileInfo(outside).isFile()) {
    nextaction = 0;
    QWidget* main = QApplication::activeWindow();
    if (main != nullptr) {
      main->hide();
    }
    const bool changed = EditImageExternally(bitmap, canresize, outside, keptFile);
    if (main != nullptr) {
      main->show();
    }
    return changed;
  }
  return ImageEditorForm().Edit(bitmap, name, canresize, nextaction, hasnext, hasprevious,
                                resetzoom, ghosts);
}

}  // namespace imaging
