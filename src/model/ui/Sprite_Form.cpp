/*
 * Provides the sprite properties window, the collision mask window and the image view both of them
 * use. TSpriteImageView shows a QImage at a zoom percentage and reports pointer positions
 * converted back to image pixels. TMaskForm is a modal dialog and TSpriteForm a properties widget;
 * both write straight into the sprite held in the CResourceList, touch its entry, and refill their
 * controls under a guard flag (m_dontupdate, m_filling) so that refilling does not write the
 * values back. Each keeps a copy of the sprite made at construction and assigns it back when the
 * user discards the changes on close. TSpriteForm also loads and saves sprite files, opens the
 * sprite editor through the SpriteEditor hook and the mask window, and tells CPictureWatch which
 * files the sprite now follows.
 */
#include "model/ui/Sprite_Form.h"

#include "imaging/Bitmap32_Class.h"
#include "model/Picture_Watch.h"
#include "model/Resource_List.h"
#include "model/ui/Picture_Dialog.h"
#include "platform/Platform_Folders.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace model {

namespace {

// Appended on save when the chosen file name has no extension, and used in the suggested name.
const QString kSpriteExt = QStringLiteral(".vzspr");

// Throws std::invalid_argument when the index does not exist or GetAs gives no CSprite, so both
// forms fail at construction rather than hold no sprite.
CSprite& SpriteAt(const CResourceList& sprites, int index) {
  auto* sprite = sprites.Exists(index) ? sprites.GetAs<CSprite>(index) : nullptr;
  if (sprite == nullptr) {
    throw std::invalid_argument("the sprite windows need an existing sprite");
  }
  return *sprite;
}

// Subimage `index` over the transparency backdrop, with `overlay` blended over it when given.
QImage SubimageOverBackdrop(const CSprite& sprite, std::int32_t index,
                            const imaging::TBitmap32* overlay) {
  // A missing or empty subimage gives a null QImage; the view then paints nothing and keeps its
  // 32x32 hint.
  const std::optional<imaging::TBitmap32> image = sprite.GetBitmap(index);
  if (!image || image->Empty()) {
    return {};
  }
  QImage picture = imaging::TransparencyBackdropImage(image->s_w, image->s_h)
                       .convertToFormat(QImage::Format_ARGB32);
  image->Paint(picture, 0, 0, true);
  // An empty overlay is skipped; TMaskForm passes an empty bitmap when the mask is hidden.
  if (overlay != nullptr && !overlay->Empty()) {
    overlay->Paint(picture, 0, 0, true);
  }
  return picture;
}

// Previous and next buttons with "Show:" for sprites of more than one image.
QHBoxLayout* BrowseRow(QLabel*& label, QToolButton*& previous, QToolButton*& next) {
  // The widgets are created here and handed back through the reference parameters; the caller
  // places the returned row in its layout.
  auto* row = new QHBoxLayout;
  label = new QLabel;
  previous = new QToolButton;
  previous->setArrowType(Qt::LeftArrow);
  previous->setObjectName(QStringLiteral("PreviousImage"));
  next = new QToolButton;
  next->setArrowType(Qt::RightArrow);
  next->setObjectName(QStringLiteral("NextImage"));
  row->addWidget(label);
  row->addWidget(previous);
  row->addWidget(next);
  row->addStretch();
  return row;
}

void ShowBrowse(const CSprite& sprite, std::int32_t imgnumb, QLabel* label, QToolButton* previous,
                QToolButton* next) {
  // The row is hidden for a sprite with at most one image, and the arrows are disabled at the
  // ends. With 3 images and imgnumb 2, the label reads "Show: 2", previous is enabled and next is
  // disabled.
  const bool several = sprite.Count() > 1;
  label->setVisible(several);
  previous->setVisible(several);
  next->setVisible(several);
  label->setText(QStringLiteral("Show: %1").arg(imgnumb));
  previous->setEnabled(imgnumb > 0);
  next->setEnabled(imgnumb < sprite.Count() - 1);
}

QString DimensionText(const char* caption, std::int64_t value) {
  return QString::fromLatin1(caption) + QString::number(value);
}

}  // namespace

// The image view.

TSpriteImageView::TSpriteImageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SpriteImage"));
  setMinimumSize(32, 32);
}

void TSpriteImageView::Show(const QImage& image, std::int32_t zoom) {
  m_image = image;
  // The zoom is kept at least 1 because the pointer handlers divide by it.
  m_zoom = std::max(zoom, 1);
  updateGeometry();
  // The view is resized to its hint so that the scroll area's range follows the zoom.
  resize(sizeHint());
  update();
}

QSize TSpriteImageView::sizeHint() const {
  if (m_image.isNull()) {
    return {32, 32};
  }
  // Sizes follow the zoom percentage with a floor of 32. A 50x40 image at 300 gives 150x120; at 20
  // it gives 10x8, raised to 32x32.
  return {std::max(32, m_image.width() * m_zoom / 100),
          std::max(32, m_image.height() * m_zoom / 100)};
}

void TSpriteImageView::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) {
    return;
  }
  QPainter painter(this);
  // Without smoothing, enlarged pixels stay sharp blocks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(0, 0, m_image.width() * m_zoom / 100, m_image.height() * m_zoom / 100),
                    m_image);
}

void TSpriteImageView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Press positions lie inside the widget, so plain integer division maps them; at zoom 300, x = 7
  // becomes pixel 2.
  emit Pointer(at.x() * 100 / m_zoom, at.y() * 100 / m_zoom, event->buttons(), true);
}

void TSpriteImageView::mouseMoveEvent(QMouseEvent* event) {
  // Moves with no button held are ignored, so only drags report.
  if (event->buttons() == Qt::NoButton) {
    return;
  }
  const QPoint at = event->position().toPoint();
  // While dragging, the pointer can leave the widget and give negative positions; this division
  // rounds toward negative infinity. At zoom 300, x = -1 gives -((100 + 299) / 300) = -1 instead
  // of 0.
  const auto floorDiv = [this](int v) {
    return v >= 0 ? v * 100 / m_zoom : -((-v * 100 + m_zoom - 1) / m_zoom);
  };
  emit Pointer(floorDiv(at.x()), floorDiv(at.y()), event->buttons(), false);
}

// The mask window.

namespace {

// Zoom steps in percent. They must stay ascending, because upper_bound and lower_bound search them
// and ShowImage hides the buttons at 20 and 600.
constexpr std::int32_t kMaskZooms[] = {20, 30, 40, 50, 60, 80, 100, 200, 300, 400, 500, 600};

}  // namespace

TMaskForm::TMaskForm(CResourceList& sprites, int index, QWidget* parent)
    : QDialog(parent), m_sprites(sprites), m_index(index), m_sprite(SpriteAt(sprites, index)) {
  setObjectName(QStringLiteral("MaskForm"));
  setWindowTitle(QStringLiteral("Mask Properties: ") + sprites.NameOf(index));
  m_savesprite.Assign(m_sprite);

  m_width = platform::PlainLabel(QString());
  m_height = platform::PlainLabel(QString());
  m_count = platform::PlainLabel(QString());
  QHBoxLayout* browse = BrowseRow(m_showLabel, m_previous, m_next);
  connect(m_previous, &QToolButton::clicked, this, [this] {
    m_imgnumb = std::max(m_imgnumb - 1, 0);
    ShowImage();
  });
  connect(m_next, &QToolButton::clicked, this, [this] {
    m_imgnumb = std::min(m_imgnumb + 1, m_sprite.Count() - 1);
    ShowImage();
  });
  m_showMask = new QCheckBox(QStringLiteral("Show collision mask"));
  m_showMask->setChecked(true);
  connect(m_showMask, &QCheckBox::toggled, this, [this] { ShowImage(); });
  m_zoomIn = new QPushButton(QStringLiteral("Zoom in"));
  m_zoomOut = new QPushButton(QStringLiteral("Zoom out"));
  auto* noZoom = new QPushButton(QStringLiteral("No zoom"));
  connect(m_zoomIn, &QPushButton::clicked, this, [this] {
    // Moves to the next larger step, or stays at the top one. 100 becomes 200, and a factor off
    // the table such as 150 also becomes 200.
    const auto* next =
        std::upper_bound(std::begin(kMaskZooms), std::end(kMaskZooms), m_scalefactor);
    SetZoom(next == std::end(kMaskZooms) ? m_scalefactor : *next);
  });
  connect(m_zoomOut, &QPushButton::clicked, this, [this] {
    // Moves to the largest step below the current one: 100 becomes 80, and 20 stays 20.
    const auto* at = std::lower_bound(std::begin(kMaskZooms), std::end(kMaskZooms), m_scalefactor);
    SetZoom(at == std::begin(kMaskZooms) ? m_scalefactor : *std::prev(at));
  });
  connect(noZoom, &QPushButton::clicked, this, [this] { SetZoom(100); });
  auto* zoomRow = new QHBoxLayout;
  zoomRow->addWidget(m_zoomIn);
  zoomRow->addWidget(m_zoomOut);
  zoomRow->addWidget(noZoom);

  auto* shapeGroup = new QGroupBox(QStringLiteral(" Shape "));
  auto* shapeLayout = new QVBoxLayout(shapeGroup);
  m_shape = new QButtonGroup(this);
  // Button ids 0..3 are stored unchanged as i_colkind, and Fill selects the button by that value,
  // so this order is the mapping between buttons and shape codes.
  const char* shapes[] = {"&Precise", "&Rectangle", "&Disk", "Dia&mond"};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(shapes[i]));
    m_shape->addButton(button, i);
    shapeLayout->addWidget(button);
  }
  connect(m_shape, &QButtonGroup::idClicked, this, [this](int id) {
    if (!m_dontupdate) {
      m_sprite.i_colkind = id;
      Changed();
    }
  });

  auto* toleranceGroup = new QGroupBox(QStringLiteral(" Alpha Tolerance "));
  auto* toleranceLayout = new QHBoxLayout(toleranceGroup);
  m_toleranceBar = new QSlider(Qt::Horizontal);
  m_toleranceBar->setRange(0, 255);
  m_tolerance = new QSpinBox;
  m_tolerance->setRange(0, 255);
  toleranceLayout->addWidget(platform::PlainLabel(QStringLiteral("Alpha Tolerance:"), m_tolerance));
  toleranceLayout->addWidget(m_toleranceBar, 1);
  toleranceLayout->addWidget(m_tolerance);
  // The slider and the spin box share this handler. Changed calls Fill, which sets the other
  // control while m_dontupdate is on, so the two cannot loop.
  const auto setTolerance = [this](int value) {
    if (!m_dontupdate) {
      m_sprite.SetCollisionTolerance(value);
      Changed();
    }
  };
  connect(m_toleranceBar, &QSlider::valueChanged, this, setTolerance);
  connect(m_tolerance, &QSpinBox::valueChanged, this, setTolerance);

  m_separate = new QCheckBox(QStringLiteral("Separa&te collision masks"));
  connect(m_separate, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_dontupdate) {
      m_sprite.i_sepmasks = on;
      Changed();
    }
  });

  auto* boxGroup = new QGroupBox(QStringLiteral(" Bounding Box "));
  auto* boxLayout = new QVBoxLayout(boxGroup);
  m_boxMode = new QButtonGroup(this);
  // As with the shapes, ids 0..2 go straight to SetBoundingBoxMode and Fill selects by i_bboxmode.
  const char* modes[] = {"A&utomatic", "&Full image", "&Manual"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(modes[i]));
    m_boxMode->addButton(button, i);
    boxLayout->addWidget(button);
  }
  connect(m_boxMode, &QButtonGroup::idClicked, this, [this](int id) {
    if (!m_dontupdate) {
      m_sprite.SetBoundingBoxMode(id);
      Changed();
    }
  });
  auto* boxFields = new QFormLayout;
  const char* sides[] = {"&Left ", "&Right ", "&Top ", "&Bottom "};
  for (int i = 0; i < 4; ++i) {
    m_box[i] = new QSpinBox;
    m_box[i]->setRange(-100000, 100000);
    boxFields->addRow(platform::PlainLabel(QString::fromLatin1(sides[i]), m_box[i]), m_box[i]);
    // Fields are ordered left, right, top, bottom, while the rectangle takes left, top, right,
    // bottom; hence indexes 0, 2, 1, 3.
    connect(m_box[i], &QSpinBox::valueChanged, this, [this] {
      if (!m_dontupdate) {
        m_sprite.i_bbox = {m_box[0]->value(), m_box[2]->value(), m_box[1]->value(),
                           m_box[3]->value()};
        Changed();
      }
    });
  }
  boxLayout->addLayout(boxFields);

  auto* ok = new QPushButton(QStringLiteral("&OK"));
  connect(ok, &QPushButton::clicked, this, &TMaskForm::accept);

  auto* side = new QWidget;
  auto* column = platform::ColumnLayout(side);
  column->addWidget(m_width);
  column->addWidget(m_height);
  column->addWidget(m_count);
  column->addWidget(shapeGroup);
  column->addWidget(toleranceGroup);
  column->addWidget(m_separate);
  column->addWidget(boxGroup);
  column->addStretch();
  column->addWidget(ok);

  m_view = new TSpriteImageView;
  connect(m_view, &TSpriteImageView::Pointer, this, &TMaskForm::PointerOnImage);
  auto* scroll = new platform::TFittingScrollArea(platform::kPreviewRoomPercent,
                                                  platform::kPreviewRoomPercent);
  scroll->setWidget(m_view);
  auto* right = new QVBoxLayout;
  right->addLayout(browse);
  right->addWidget(m_showMask);
  right->addLayout(zoomRow);
  right->addWidget(scroll, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(platform::ScrolledPage(side));
  layout->addLayout(right, 1);
  // Fill runs before adjustSize so that the size takes in the filled texts and the image.
  Fill();
  // As large as its controls ask, where the screen has the room.
  adjustSize();
}

void TMaskForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  platform::KeepOnScreen(this);
}

// Radio buttons are checked only when a button with the stored id exists. The box fields are
// editable only in manual mode. ShowImage runs after the guard is lifted.
void TMaskForm::Fill() {
  m_dontupdate = true;
  m_width->setText(DimensionText("Width: ", m_sprite.Width()));
  m_height->setText(DimensionText("Height: ", m_sprite.Height()));
  m_count->setText(DimensionText("Number of subimages: ", m_sprite.Count()));
  if (QAbstractButton* shape = m_shape->button(m_sprite.i_colkind)) {
    shape->setChecked(true);
  }
  m_toleranceBar->setValue(m_sprite.i_coltolerance);
  m_tolerance->setValue(m_sprite.i_coltolerance);
  m_separate->setChecked(m_sprite.i_sepmasks);
  if (QAbstractButton* mode = m_boxMode->button(m_sprite.i_bboxmode)) {
    mode->setChecked(true);
  }
  const imaging::TRect32& box = m_sprite.i_bbox;
  const std::int32_t values[] = {box.Left, box.Right, box.Top, box.Bottom};
  for (int i = 0; i < 4; ++i) {
    m_box[i]->setValue(values[i]);
    m_box[i]->setEnabled(m_sprite.i_bboxmode == kBoxManual);
  }
  m_dontupdate = false;
  ShowImage();
}

void TMaskForm::ShowImage() {
  // With no images the upper bound is max(-1, 0) = 0, so the index stays 0.
  m_imgnumb = std::clamp(m_imgnumb, 0, std::max(m_sprite.Count() - 1, 0));
  ShowBrowse(m_sprite, m_imgnumb, m_showLabel, m_previous, m_next);
  // An empty bitmap when the mask is hidden, which SubimageOverBackdrop then skips.
  const imaging::TBitmap32 mask =
      m_showMask->isChecked() ? m_sprite.GetMaskBitmap(m_imgnumb) : imaging::TBitmap32();
  m_view->Show(SubimageOverBackdrop(m_sprite, m_imgnumb, &mask), m_scalefactor);
  // The zoom buttons are hidden at the ends of kMaskZooms, 600 and 20.
  m_zoomIn->setVisible(m_scalefactor < 600);
  m_zoomOut->setVisible(m_scalefactor > 20);
}

void TMaskForm::SetZoom(std::int32_t zoom) {
  m_scalefactor = zoom;
  ShowImage();
}

// Every edit marks this form changed, touches the list entry and refills all controls from the
// sprite.
void TMaskForm::Changed() {
  m_ischanged = true;
  m_sprites.Touch(m_index);
  Fill();
}

void TMaskForm::SetBox(const imaging::TRect32& box) {
  m_sprite.i_bbox = box;
  Changed();
}

void TMaskForm::PointerOnImage(std::int32_t x, std::int32_t y, Qt::MouseButtons buttons,
                               bool press) {
  // Only a manual box on a sprite with images can be drawn. Coordinates are clamped into the image
  // first.
  if (m_sprite.i_bboxmode != kBoxManual || m_sprite.Count() == 0) {
    return;
  }
  const std::int32_t w = m_sprite.Width();
  const std::int32_t h = m_sprite.Height();
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  // A left press sets the anchor and each drag spans the anchor to the pointer, with the corners
  // ordered: from anchor (10,5), dragging to (3,8) gives left 3, top 5, right 10, bottom 8.
  if (buttons & Qt::LeftButton) {
    if (press) {
      m_mousex = x;
      m_mousey = y;
    }
    SetBox({std::min(m_mousex, x), std::min(m_mousey, y), std::max(m_mousex, x),
            std::max(m_mousey, y)});
  } else if (buttons & Qt::RightButton) {
    // A box larger than the image is first cut to it, so it can be placed at all.
    imaging::TRect32 box = m_sprite.i_bbox;
    // The right button centres the box on the pointer while keeping its size. With w = 32, a box
    // width of 10 and x = 30, left = clamp(25, 0, 21) = 21, so the box spans 21..31.
    const std::int32_t bw = std::min(box.Right - box.Left, w - 1);
    const std::int32_t bh = std::min(box.Bottom - box.Top, h - 1);
    const std::int32_t left = std::clamp(x - bw / 2, 0, w - 1 - bw);
    const std::int32_t top = std::clamp(y - bh / 2, 0, h - 1 - bh);
    SetBox({left, top, left + bw, top + bh});
  }
}

// Setting m_savechanges first marks the edits as kept; QDialog::accept does not go through
// closeEvent.
void TMaskForm::accept() {
  m_savechanges = true;
  QDialog::accept();
}

// Escape and the Cancel path go through close(), so they meet the same save question as the
// window's close button.
void TMaskForm::reject() {
  close();
}

void TMaskForm::closeEvent(QCloseEvent* event) {
  // Only unsaved changes prompt. Cancel keeps the window open, Yes keeps the edits, and No falls
  // through to the restore below.
  if (!m_savechanges && m_ischanged) {
    switch (platform::Ui::Current().AskYesNoCancel(
        QStringLiteral("Save the changes to the mask of sprite: ") + m_sprites.NameOf(m_index))) {
      case platform::Ui::Answer::Cancel:
        event->ignore();
        return;
      case platform::Ui::Answer::Yes:
        m_savechanges = true;
        break;
      case platform::Ui::Answer::No:
        break;
    }
  }
  if (!m_savechanges && m_ischanged) {
    m_sprite.Assign(m_savesprite);
  }
  event->accept();
  // Ends the modal loop once the close is accepted.
  QDialog::reject();
}

bool EditSpriteMask(CResourceList& sprites, int index, QWidget* parent) {
  TMaskForm form(sprites, index, parent);
  form.exec();
  return form.Result();
}

// The sprite properties window.

std::function<bool(CSprite&, const QString&, RLoadedFrom*)>& TSpriteForm::SpriteEditor() {
  // One function shared by every TSpriteForm, empty until set from outside; EditSprite does
  // nothing while it is empty.
  static std::function<bool(CSprite&, const QString&, RLoadedFrom*)> editor;
  return editor;
}

TSpriteForm::TSpriteForm(CResourceList& sprites, int index, bool advancedMode, bool showOrigin,
                         QWidget* parent)
    : QWidget(parent),
      m_sprites(sprites),
      m_index(index),
      m_sprite(SpriteAt(sprites, index)),
      m_savename(sprites.NameOf(index)),
      m_advanced(advancedMode),
      m_showOrigin(showOrigin) {
  // The sprite copy and m_savename let closeEvent give back both the pictures and the name.
  m_savesprite.Assign(m_sprite);
  m_name = new QLineEdit;
  // textEdited fires only for typing, not for Refresh's setText, so refilling never renames.
  connect(m_name, &QLineEdit::textEdited, this, &TSpriteForm::Rename);
  QHBoxLayout* nameRow = platform::NameRow(m_name);

  auto* load = new QPushButton(QStringLiteral("&Load"));
  load->setObjectName(QStringLiteral("LoadSprite"));
  connect(load, &QPushButton::clicked, this, &TSpriteForm::Load);
  m_save = new QPushButton(QStringLiteral("&Save"));
  m_save->setObjectName(QStringLiteral("SaveSprite"));
  connect(m_save, &QPushButton::clicked, this, &TSpriteForm::Save);
  auto* edit = new QPushButton(QStringLiteral("&Edit Sprite"));
  edit->setObjectName(QStringLiteral("EditSprite"));
  connect(edit, &QPushButton::clicked, this, &TSpriteForm::EditSprite);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(load);
  fileRow->addWidget(m_save);
  m_width = platform::PlainLabel(QString());
  m_height = platform::PlainLabel(QString());
  m_count = platform::PlainLabel(QString());

  m_originGroup = new QGroupBox(QStringLiteral(" Origin "));
  auto* originLayout = new QHBoxLayout(m_originGroup);
  m_x = new QSpinBox;
  m_y = new QSpinBox;
  for (QSpinBox* spin : {m_x, m_y}) {
    spin->setRange(-100000, 100000);
    // Refresh sets both spin boxes; without the m_filling guard each would call SetOrigin, whose
    // Changed calls Refresh again.
    connect(spin, &QSpinBox::valueChanged, this, [this] {
      if (!m_filling) {
        SetOrigin(m_x->value(), m_y->value());
      }
    });
  }
  auto* center = new QPushButton(QStringLiteral("&Center"));
  // Integer halves: a 33x20 sprite gets origin (16, 10).
  connect(center, &QPushButton::clicked, this,
          [this] { SetOrigin(m_sprite.Width() / 2, m_sprite.Height() / 2); });
  originLayout->addWidget(platform::PlainLabel(QStringLiteral("&X  "), m_x));
  originLayout->addWidget(m_x);
  originLayout->addWidget(platform::PlainLabel(QStringLiteral("&Y  "), m_y));
  originLayout->addWidget(m_y);
  originLayout->addWidget(center);

  m_collisionGroup = new QGroupBox(QStringLiteral(" Collision Checking "));
  auto* collisionLayout = new QVBoxLayout(m_collisionGroup);
  m_precise = new QCheckBox(QStringLiteral("&Precise collision checking"));
  // Only a click is the user's choice; refilling the box must never change the shape (a disk
  // chosen in the mask window would otherwise become a rectangle).
  connect(m_precise, &QCheckBox::clicked, this, [this](bool on) {
    m_sprite.i_colkind = on ? kMaskPrecise : kMaskRectangle;
    Changed();
  });
  m_separate = new QCheckBox(QStringLiteral("Separa&te collision masks"));
  connect(m_separate, &QCheckBox::clicked, this, [this](bool on) {
    m_sprite.i_sepmasks = on;
    Changed();
  });
  m_modifyMask = new QPushButton(QStringLiteral("&Modify Mask"));
  m_modifyMask->setObjectName(QStringLiteral("ModifyMask"));
  connect(m_modifyMask, &QPushButton::clicked, this, &TSpriteForm::ModifyMask);
  m_modified = platform::PlainLabel(QStringLiteral("Modified"));
  m_modified->setObjectName(QStringLiteral("Modified"));
  auto* maskRow = new QHBoxLayout;
  maskRow->addWidget(m_modifyMask);
  maskRow->addWidget(m_modified);
  collisionLayout->addWidget(m_precise);
  collisionLayout->addWidget(m_separate);
  collisionLayout->addLayout(maskRow);

  auto* ok = new QPushButton(QStringLiteral("&OK"));
  connect(ok, &QPushButton::clicked, this, &TSpriteForm::CloseKeepingChanges);

  auto* side = new QWidget;
  auto* column = platform::ColumnLayout(side);
  column->addLayout(nameRow);
  column->addLayout(fileRow);
  column->addWidget(m_width);
  column->addWidget(m_height);
  column->addWidget(m_count);
  column->addWidget(edit);
  column->addWidget(m_originGroup);
  column->addWidget(m_collisionGroup);
  column->addStretch();
  column->addWidget(ok);

  QHBoxLayout* browse = BrowseRow(m_showLabel, m_previous, m_next);
  connect(m_previous, &QToolButton::clicked, this, [this] {
    m_imgnumb = std::max(m_imgnumb - 1, 0);
    ShowImage();
  });
  connect(m_next, &QToolButton::clicked, this, [this] {
    m_imgnumb = std::min(m_imgnumb + 1, m_sprite.Count() - 1);
    ShowImage();
  });
  m_view = new TSpriteImageView;
  connect(m_view, &TSpriteImageView::Pointer, this,
          [this](std::int32_t x, std::int32_t y, Qt::MouseButtons buttons, bool) {
            if (m_showOrigin && m_advanced && (buttons & Qt::LeftButton)) {
              SetOrigin(x, y);
            }
          });
  auto* scroll = new platform::TFittingScrollArea(platform::kPreviewRoomPercent,
                                                  platform::kPreviewRoomPercent);
  scroll->setWidget(m_view);
  auto* right = new QVBoxLayout;
  right->addLayout(browse);
  right->addWidget(scroll, 1);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(side);
  layout->addLayout(right, 1);
  Refresh();
}

void TSpriteForm::Refresh() {
  m_filling = true;
  const QString name = m_sprites.NameOf(m_index);
  // The text is set only when it differs, so the user's typing position is not disturbed after a
  // rename.
  if (m_name->text() != name) {
    m_name->setText(name);
  }
  m_width->setText(DimensionText("Width: ", m_sprite.Width()));
  m_height->setText(DimensionText("Height: ", m_sprite.Height()));
  m_count->setText(DimensionText("Number of subimages: ", m_sprite.Count()));
  m_x->setValue(m_sprite.i_xorig);
  m_y->setValue(m_sprite.i_yorig);
  m_precise->setChecked(m_sprite.i_colkind == kMaskPrecise);
  m_separate->setChecked(m_sprite.i_sepmasks);
  // "Modified" marks mask settings the two check boxes cannot show: a disk or diamond shape, a
  // nonzero alpha tolerance or a non-automatic bounding box.
  m_modified->setVisible(m_sprite.i_colkind == kMaskDisk || m_sprite.i_colkind == kMaskDiamond ||
                         m_sprite.i_coltolerance != 0 || m_sprite.i_bboxmode != kBoxAutomatic);
  // The mask window needs at least one image; ModifyMask checks the same.
  m_modifyMask->setEnabled(m_sprite.Count() > 0);
  m_filling = false;
  ShowTitle();
  ShowImage();
  UpdateVisibility();
}

void TSpriteForm::ShowTitle() {
  setWindowTitle(QStringLiteral("Sprite Properties: ") + m_sprites.NameOf(m_index));
}

void TSpriteForm::ShowImage() {
  m_imgnumb = std::clamp(m_imgnumb, 0, std::max(m_sprite.Count() - 1, 0));
  ShowBrowse(m_sprite, m_imgnumb, m_showLabel, m_previous, m_next);
  QImage picture = SubimageOverBackdrop(m_sprite, m_imgnumb, nullptr);
  // The origin cross, 64 pixels each way, is drawn with XOR into this copy of the picture so it
  // shows on any colour. The view is then shown at 100%, so image and widget pixels match for
  // origin clicks.
  if (!picture.isNull() && m_showOrigin && m_advanced) {
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    const int x = m_sprite.i_xorig;
    const int y = m_sprite.i_yorig;
    painter.drawLine(x - 32, y, x + 32, y);
    painter.drawLine(x, y - 32, x, y + 32);
  }
  m_view->Show(picture, 100);
}

void TSpriteForm::UpdateVisibility() {
  // The save button and the origin and collision groups exist only in advanced mode; the window is
  // then fitted to what remains.
  m_save->setVisible(m_advanced);
  m_originGroup->setVisible(m_advanced);
  m_collisionGroup->setVisible(m_advanced);
  platform::FitToContents(this);
}

void TSpriteForm::Changed() {
  m_ischanged = true;
  m_sprites.Touch(m_index);
  Refresh();
}

// After the pictures change, the bounding box is recomputed before the refresh, and SpriteChanged
// tells listeners.
void TSpriteForm::PicturesChanged() {
  m_sprite.UpdateBoundingBox();
  Changed();
  emit SpriteChanged();
}

// The new name goes into the list at once and only the title follows; no full Refresh runs.
void TSpriteForm::Rename(const QString& name) {
  m_sprites.SetName(m_index, name);
  m_sprites.Touch(m_index);
  m_ischanged = true;
  ShowTitle();
}

void TSpriteForm::SetOrigin(std::int32_t x, std::int32_t y) {
  m_sprite.i_xorig = x;
  m_sprite.i_yorig = y;
  Changed();
}

void TSpriteForm::Load() {
  // The watch entry is held busy for the whole load. Only a successful load resets the shown image
  // and touches the sprite.
  const CPictureWatch::ScopedBusy busy(m_sprites.Kind(), m_index);
  TPictureSource source;
  if (LoadSpriteFromDialog(m_sprite, platform::Preferences::Current().SpriteDir, &source)) {
    m_imgnumb = 0;
    PicturesChanged();
    // After the touch: the time it gave is the one that means "not changed here since".
    if (CPictureWatch* watch = CPictureWatch::Current()) {
      watch->Loaded(m_sprites.Kind(), m_index, source.files, SpriteReader(source));
    }
  }
}

void TSpriteForm::EditSprite() {
  // Nothing is edited while the hook is empty. PicturesChanged runs only when the editor reports
  // kept changes, but the watch is told whenever `from` lists files, which includes frames left
  // with an outside editor.
  const CPictureWatch::ScopedBusy busy(m_sprites.Kind(), m_index);
  RLoadedFrom from;
  if (SpriteEditor() && SpriteEditor()(m_sprite, m_sprites.NameOf(m_index), &from)) {
    PicturesChanged();
  }
  // Created anew from files in the editor, or frames left with an outside editor: from now on
  // the sprite follows those files.
  if (CPictureWatch* watch = CPictureWatch::Current(); watch && !from.files.isEmpty()) {
    watch->Loaded(m_sprites.Kind(), m_index, from.files, from.reader);
  }
}

void TSpriteForm::Save() {
  platform::Preferences& prefs = platform::Preferences::Current();
  const std::optional<QString> chosen = platform::Ui::Current().SaveFileName(
      QStringLiteral("Save Sprite"), QStringLiteral("Vorzel Sprite Files (*.vzspr)"),
      platform::InRememberedFolder(prefs.SpriteDir, m_sprites.NameOf(m_index) + kSpriteExt));
  // A cancelled dialog or an empty name does nothing.
  if (!chosen || chosen->isEmpty()) {
    return;
  }
  QString fileName = *chosen;
  // The extension is added only when the file name has none: "hero" becomes "hero.vzspr", while
  // "hero.png" is kept as it is.
  if (platform::ExtractFileExt(platform::ExtractFileName(fileName)).isEmpty()) {
    fileName += kSpriteExt;
  }
  // The folder is remembered before saving, so it is kept even when the save fails.
  prefs.SpriteDir = QFileInfo(fileName).absolutePath();
  if (!m_sprite.SaveToSpriteFile(fileName)) {
    platform::Ui::Current().Message(QStringLiteral("Failed to save the sprite."),
                                    platform::Ui::MessageKind::Error);
  }
}

void TSpriteForm::ModifyMask() {
  const CPictureWatch::ScopedBusy busy(m_sprites.Kind(), m_index);
  // The mask window edits the same sprite through the list; a true result only marks this form
  // changed and refills it.
  if (m_sprite.Count() > 0 && EditSpriteMask(m_sprites, m_index, this)) {
    m_ischanged = true;
    Refresh();
  }
}

void TSpriteForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TSpriteForm::closeEvent(QCloseEvent* event) {
  // A question is put only when this form changed the sprite and the list reports changes. The
  // lambda is handed to MayClose as the discard step: it restores the pictures and name, drops the
  // watch on files loaded here, and tells listeners.
  const bool closes = m_closing.MayClose(
      m_ischanged && m_sprites.Changed(),
      QStringLiteral("Save the changes to sprite %1?").arg(m_sprites.NameOf(m_index)), [this] {
        m_sprite.Assign(m_savesprite);
        m_sprites.SetName(m_index, m_savename);
        // A load given back must not come back with the next change of its files.
        if (CPictureWatch* watch = CPictureWatch::Current()) {
          watch->Forget(m_sprites.Kind(), m_index);
        }
        ShowTitle();
        emit SpriteChanged();
      });
  if (!closes) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace model
