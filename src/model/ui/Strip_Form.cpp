/*
 * Provides the dialogs for loading a strip picture and for choosing how inserted images of another
 * size are placed. TStripForm edits a copy of the caller's strip settings through ten spin boxes
 * and a TStripView. The view outlines the cells of that copy over the picture and moves the first
 * cell when pressed. Spin box edits and pointer moves both change the copy and then redraw the
 * view. OK alone writes the copy back to the caller. TPlacementForm turns two radio groups into
 * one code from 0 to 8.
 */
#include "model/ui/Strip_Form.h"

#include "platform/ui/Platform_Widgets.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace model {

namespace {

// The fields in the dialog's order with the settings they edit.
struct RStripField {
  // The label text; its ampersand marks the keyboard shortcut letter.
  const char* caption;
  std::int32_t RStripSettings::*value;
  // When true, the spin box starts at 1 instead of 0, so counts and sizes can never be zero.
  bool positive;
};
// The index in this table is also the index in TStripForm::m_fields, so both must keep the same
// order and the same count of ten.
constexpr RStripField kStripFields[] = {
    {"&number of images:", &RStripSettings::number, true},
    {"images per &row:", &RStripSettings::perRow, true},
    {"image &width:", &RStripSettings::width, true},
    {"image &height:", &RStripSettings::height, true},
    {"horizontal &pixel offset:", &RStripSettings::xOffset, false},
    {"vertical p&ixel offset:", &RStripSettings::yOffset, false},
    {"hori&zontal cell offset:", &RStripSettings::xCell, false},
    {"&vertical cell offset:", &RStripSettings::yCell, false},
    {"horizontal &seperation:", &RStripSettings::xSeparation, false},
    {"vertical s&eperation:", &RStripSettings::ySeparation, false}};

}  // namespace

TStripView::TStripView(const imaging::TBitmap32& picture, RStripSettings& settings)
    : m_picture(picture), m_settings(settings) {
  setObjectName(QStringLiteral("StripPicture"));
  Redraw();
}

QSize TStripView::sizeHint() const {
  // With no picture, the view still asks for 32×32 so the scroll area has something to lay out.
  return m_shown.isNull() ? QSize(32, 32) : m_shown.size();
}

void TStripView::Redraw() {
  if (m_picture.Empty()) {
    m_shown = QImage();
    update();
    return;
  }
  // The picture is painted over the transparency backdrop, so transparent pixels show the backdrop
  // pattern.
  m_shown = imaging::TransparencyBackdropImage(m_picture.s_w, m_picture.s_h)
                .convertToFormat(QImage::Format_ARGB32);
  m_picture.Paint(m_shown, 0, 0, true);
  QPainter painter(&m_shown);
  // Exclusive-or keeps the white outlines visible over both light and dark pixels.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(Qt::white);
  // Only the cells that reach into the picture are drawn; a strip may be far larger.
  const QRect inside(0, 0, m_picture.s_w, m_picture.s_h);
  // A cell is skipped only when it lies wholly outside the picture. For example, a cell with x
  // equal to the picture width starts past the right edge.
  for (std::int32_t k = 0; k < m_settings.number; ++k) {
    const RStripCell cell = StripCell(m_settings, k);
    if (cell.x >= inside.width() || cell.y >= inside.height() || cell.x + cell.w <= 0 ||
        cell.y + cell.h <= 0) {
      continue;
    }
    // The width and height are reduced by one because Qt draws a one-pixel outline one pixel past
    // the rectangle's right and bottom edges. A 32-wide cell at x 0 therefore covers columns 0 to
    // 31.
    painter.drawRect(
        QRect(static_cast<int>(cell.x), static_cast<int>(cell.y), cell.w - 1, cell.h - 1));
  }
  painter.end();
  updateGeometry();
  resize(sizeHint());
  update();
}

void TStripView::paintEvent(QPaintEvent*) {
  if (!m_shown.isNull()) {
    QPainter(this).drawImage(0, 0, m_shown);
  }
}

void TStripView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // StripPress moves the settings to the pointer. Moved then lets the form refill its spin boxes
    // and redraw.
    StripPress(m_settings, event->position().toPoint().x(), event->position().toPoint().y());
    emit Moved();
  }
}

void TStripView::mouseMoveEvent(QMouseEvent* event) {
  // buttons() reports the buttons held during a drag. button() is only meaningful for the press
  // itself.
  if (event->buttons() & Qt::LeftButton) {
    StripPress(m_settings, event->position().toPoint().x(), event->position().toPoint().y());
    emit Moved();
  }
}

TStripForm::TStripForm(const imaging::TBitmap32& picture, RStripSettings& settings, QWidget* parent)
    : QDialog(parent), m_stored(settings), m_settings(ValidStrip(settings)) {
  setObjectName(QStringLiteral("StripForm"));
  setWindowTitle(QStringLiteral("Loading a strip image"));
  auto* fields = new QFormLayout;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    const RStripField& field = kStripFields[i];
    auto* spin = new QSpinBox;
    spin->setRange(field.positive ? 1 : 0, kStripMost);
    fields->addRow(platform::PlainLabel(QString::fromLatin1(field.caption), spin), spin);
    // The field reference stays valid because it points into the static table. The handler is
    // connected after setRange, so clamping to 1 cannot call it before m_view exists.
    connect(spin, &QSpinBox::valueChanged, this, [this, &field](int value) {
      if (!m_refilling) {
        m_settings.*field.value = value;
        m_view->Redraw();
      }
    });
    m_fields[i] = spin;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TStripForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TStripForm::reject);
  auto* side = new QWidget;
  auto* column = platform::ColumnLayout(side);
  column->addLayout(fields);
  column->addStretch();
  column->addWidget(buttons);

  m_view = new TStripView(picture, m_settings);
  connect(m_view, &TStripView::Moved, this, [this] {
    Refill();
    m_view->Redraw();
  });
  auto* scroll = new platform::TFittingScrollArea(platform::kPreviewRoomPercent,
                                                  platform::kPreviewRoomPercent);
  scroll->setWidget(m_view);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(platform::ScrolledPage(side));
  layout->addWidget(scroll, 1);
  // Loads the copied settings into the spin boxes. This runs last, after m_view exists.
  Refill();
}

void TStripForm::Refill() {
  // setValue triggers valueChanged. The flag stops each of the ten handlers from writing the value
  // back and redrawing once per field.
  m_refilling = true;
  for (std::size_t i = 0; i < m_fields.size(); ++i) {
    m_fields[i]->setValue(m_settings.*kStripFields[i].value);
  }
  m_refilling = false;
}

void TStripForm::accept() {
  m_stored = m_settings;
  QDialog::accept();
}

bool AskStrip(const imaging::TBitmap32& picture, RStripSettings& settings, QWidget* parent) {
  TStripForm form(picture, settings, parent);
  return form.exec() == QDialog::Accepted;
}

TPlacementForm::TPlacementForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PlacementForm"));
  setWindowTitle(QStringLiteral("Inserting Image(s)"));
  auto* layout = new QVBoxLayout(this);
  auto* text = platform::PlainLabel(QStringLiteral(
      "The size of the image(s) is not equal to the current image. What should happen?"));
  text->setWordWrap(true);
  layout->addWidget(text);
  const auto group = [this](const char* title, std::initializer_list<const char*> items,
                            QButtonGroup*& buttons) {
    auto* box = new QGroupBox(QString::fromLatin1(title));
    auto* column = new QVBoxLayout(box);
    buttons = new QButtonGroup(this);
    int id = 0;
    for (const char* item : items) {
      auto* radio = new QRadioButton(QString::fromLatin1(item));
      buttons->addButton(radio, id++);
      column->addWidget(radio);
    }
    // The first choice starts checked, so checkedId is never -1 and Code always falls in 0 to 8.
    buttons->button(0)->setChecked(true);
    return box;
  };
  auto* row = new QHBoxLayout;
  row->addWidget(
      group(" Size ", {"Keep original size", "Use new size", "Use maximal size"}, m_size));
  row->addWidget(
      group(" Placement ", {"Place at left-top", "Place in center", "Stretch"}, m_placement));
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::int32_t TPlacementForm::Code() const {
  // For example, "Use maximal size" (2) with "Stretch" (2) gives 3×2+2 = 8, and "Use new size"
  // with "Place in center" gives 4.
  return 3 * m_size->checkedId() + m_placement->checkedId();
}

std::int32_t AskPlacement(QWidget* parent) {
  TPlacementForm form(parent);
  return form.exec() == QDialog::Accepted ? form.Code() : kPlacementCancelled;
}

}  // namespace model
