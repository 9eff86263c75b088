/*
 * Builds two modal dialogs over settings structs that the caller owns; each one writes them back
 * only in its accept. The one exception is the resize constructor, which first repairs an
 * out-of-range corner or quality in the request itself. TResizeDialog hands every size-field edit
 * to a CResizeScales, which works out percentages and pixels for both axes. It then writes all
 * four fields back under the m_refilling guard, so those writes do not come back in as edits.
 * TGridForm shows the grid settings and keeps the chosen colour in its own copy until OK.
 */
#include "imaging/ui/Resize_Form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace imaging {

namespace {

// The range starts at 1, so no size or percentage can be zero or negative.
QSpinBox* SizeField(std::int32_t maximum, QWidget* parent) {
  auto* field = new QSpinBox(parent);
  field->setRange(1, maximum);
  return field;
}

// Both buttons call the dialog's virtual accept or reject, so the overrides below run and copy
// their values.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// The scales start from the request's size raised to at least 1, so a width of 0 becomes 1.
TResizeDialog::TResizeDialog(RResizeRequest& request, QWidget* parent)
    : QDialog(parent),
      m_request(request),
      m_scales(std::max(request.width, 1), std::max(request.height, 1)) {
  setWindowTitle(QStringLiteral("Resize"));
  // These repairs write to the caller's request directly, so they stay even when the dialog is
  // cancelled; they also ensure that button(corner) and button(quality) below find a button.
  if (m_request.corner < 1 || m_request.corner > 9) {
    m_request.corner = 5;
  }
  if (m_request.quality < 1 || m_request.quality > 5) {
    m_request.quality = 2;
  }

  auto* size = new QGroupBox(QStringLiteral("Size"), this);
  auto* grid = new QGridLayout(size);
  grid->addWidget(new QLabel(QStringLiteral("Percentage"), size), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Pixels"), size), 0, 2);
  const QString captions[2] = {QStringLiteral("&Width:"), QStringLiteral("&Height:")};
  for (int axis = 0; axis < 2; ++axis) {
    m_percent[axis] = SizeField(CResizeScales::kMaxSize, size);
    m_percent[axis]->setSuffix(QStringLiteral(" %"));
    m_pixels[axis] = SizeField(CResizeScales::kMaxSize, size);
    auto* label = new QLabel(captions[axis], size);
    label->setBuddy(m_percent[axis]);
    grid->addWidget(label, axis + 1, 0);
    grid->addWidget(m_percent[axis], axis + 1, 1);
    grid->addWidget(m_pixels[axis], axis + 1, 2);
    // A user edit goes to the scales first, which may change the other axis when the aspect is
    // kept, and then Refill shows all four values; the guard drops the signals that Refill's own
    // setValue calls raise.
    connect(m_percent[axis], &QSpinBox::valueChanged, this, [this, axis](int value) {
      if (!m_refilling) {
        m_scales.EditPercent(axis, value);
        Refill();
      }
    });
    connect(m_pixels[axis], &QSpinBox::valueChanged, this, [this, axis](int value) {
      if (!m_refilling) {
        m_scales.EditPixels(axis, value);
        Refill();
      }
    });
  }
  m_aspect = new QCheckBox(QStringLiteral("Keep &aspect ratio"), size);
  m_aspect->setChecked(true);
  grid->addWidget(m_aspect, 3, 0, 1, 3);
  connect(m_aspect, &QCheckBox::toggled, this, [this](bool on) { m_scales.keepAspect = on; });

  auto* position = new QGroupBox(QStringLiteral("Position"), this);
  auto* cells = new QGridLayout(position);
  m_corner = new QButtonGroup(this);
  for (int corner = 1; corner <= 9; ++corner) {
    auto* cell = new QPushButton(QString::number(corner), position);
    cell->setCheckable(true);
    cell->setFixedSize(28, 28);
    // The corner number is the button id, so checkedId returns it in accept; corner 7 lands at row
    // 0 column 0, and corner 3 at row 2 column 2.
    m_corner->addButton(cell, corner);
    // 7 8 9 on top, 1 2 3 at the bottom, as on a numeric keypad.
    cells->addWidget(cell, 2 - (corner - 1) / 3, (corner - 1) % 3);
  }
  m_corner->button(m_request.corner)->setChecked(true);
  // A hidden panel still holds a checked button, so accept copies its value into the request all
  // the same.
  position->setVisible(m_request.showPosition);

  auto* quality = new QGroupBox(QStringLiteral("Quality"), this);
  auto* qualities = new QVBoxLayout(quality);
  m_quality = new QButtonGroup(this);
  const char* names[] = {"&Poor", "&Normal", "&Good", "&Very Good", "&Excellent"};
  for (int level = 1; level <= 5; ++level) {
    auto* radio = new QRadioButton(QString::fromLatin1(names[level - 1]), quality);
    // Ids 1 to 5 match the request's quality range.
    m_quality->addButton(radio, level);
    qualities->addWidget(radio);
  }
  m_quality->button(m_request.quality)->setChecked(true);
  quality->setVisible(m_request.showQuality);

  m_origin = new QCheckBox(QStringLiteral("Maintain &origin"), this);
  m_origin->setChecked(m_request.maintainOrigin);
  m_origin->setVisible(m_request.showOrigin);

  auto* panels = new QHBoxLayout;
  panels->addWidget(position);
  panels->addWidget(quality);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(size);
  layout->addLayout(panels);
  layout->addWidget(m_origin);
  layout->addWidget(OkCancel(this));
  // Fills the fields from the scales once, after every field exists.
  Refill();
}

void TResizeDialog::Refill() {
  // The fields set here must not edit the scales in turn.
  m_refilling = true;
  for (int axis = 0; axis < 2; ++axis) {
    m_percent[axis]->setValue(m_scales.Percent(axis));
    m_pixels[axis]->setValue(m_scales.Pixels(axis));
  }
  m_refilling = false;
}

// Both button groups are exclusive and start with a checked button, so checkedId gives a valid id
// here.
void TResizeDialog::accept() {
  m_request.width = m_scales.Pixels(0);
  m_request.height = m_scales.Pixels(1);
  m_request.corner = m_corner->checkedId();
  m_request.quality = m_quality->checkedId();
  m_request.maintainOrigin = m_origin->isChecked();
  QDialog::accept();
}

// Without a chooser, AskColor picks the colours; the colour is copied into m_color, so a choice
// reaches the settings only on OK.
TGridForm::TGridForm(RGridSettings& settings, QWidget* parent, ColorChooser chooser)
    : QDialog(parent),
      m_settings(settings),
      m_color(settings.color),
      m_chooser(chooser ? std::move(chooser) : ColorChooser(&AskColor)) {
  setWindowTitle(QStringLiteral("Grid Settings"));
  m_hsize = SizeField(1000, this);
  m_hsize->setValue(settings.hsize);
  m_vsize = SizeField(1000, this);
  m_vsize->setValue(settings.vsize);
  m_swatch = MakeSwatch("GridColor");
  m_xor = new QCheckBox(QStringLiteral("Use &exclusive or"), this);
  m_xor->setChecked(settings.xorMode);
  m_snap = new QCheckBox(QStringLiteral("&Snap to the grid"), this);
  m_snap->setChecked(settings.snap);
  auto* fields = new QGridLayout;
  const std::pair<const char*, QWidget*> rows[] = {
      {"&Horizontal size:", m_hsize}, {"&Vertical size:", m_vsize}, {"C&olor:", m_swatch}};
  int row = 0;
  for (const auto& [caption, field] : rows) {
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    label->setBuddy(field);
    fields->addWidget(label, row, 0);
    fields->addWidget(field, row++, 1, Qt::AlignLeft);
  }
  auto* note = new QLabel(
      QStringLiteral("Note that the grid is only shown when the image is scaled enough."), this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(m_xor);
  layout->addWidget(m_snap);
  layout->addWidget(note);
  layout->addWidget(OkCancel(this));
  // A cancelled chooser gives no value, and the colour stays as it was.
  connect(m_swatch, &QPushButton::clicked, this, [this] {
    if (const std::optional<QColor> chosen = m_chooser(m_color.ToQColor())) {
      m_color = platform::TColor::FromQColor(*chosen);
      ShowColor();
    }
  });
  ShowColor();
}

void TGridForm::ShowColor() {
  PaintSwatch(m_swatch, m_color);
}

void TGridForm::accept() {
  m_settings.hsize = m_hsize->value();
  m_settings.vsize = m_vsize->value();
  m_settings.color = m_color;
  m_settings.xorMode = m_xor->isChecked();
  m_settings.snap = m_snap->isChecked();
  QDialog::accept();
}

}  // namespace imaging
