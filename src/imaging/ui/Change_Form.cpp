/*
 * The settings dialog for one picture effect: it shows the controls that effect needs, the picture
 * before and after the effect, an optional "apply to all" box and OK/Cancel. Each Add helper binds
 * its widgets to one field of a working copy of the stored settings through a pointer to member; a
 * widget's signal writes that field and calls Changed, and each helper also registers a closure in
 * m_showers that copies the field back into its widgets with their signals blocked. Changed runs
 * every closure and then redraws the result preview from the unchanged reduced copy. The working
 * copy replaces the stored settings only when OK is pressed.
 */
#include "imaging/ui/Change_Form.h"

#include "imaging/Bitmap32_Effects.h"

#include "platform/ui/Platform_Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// Ids of the gradient buttons run 0..11, laid out as two rows of six.
constexpr int kGradientKinds = 12;
constexpr int kGradientIconSize = 24;

// Sets the top byte of the colour to 0xFF; the swatches, the gradient icons and picked colours all
// pass through this.
TColor32 Opaque(TColor32 col) {
  return col | 0xFF000000u;
}

// The colour's top byte is dropped, so the chooser always starts from an opaque colour.
QColor ToQColor(TColor32 col) {
  return QColor(Red32(col), Green32(col), Blue32(col));
}

// Any alpha the chooser returns is ignored; the stored colour always gets 255.
TColor32 FromQColor(const QColor& col) {
  return MakeColor32(static_cast<std::uint8_t>(col.red()), static_cast<std::uint8_t>(col.green()),
                     static_cast<std::uint8_t>(col.blue()), 255);
}

// The picture over the transparency backdrop, centred in the preview square; what lies around
// it stays transparent, so the dialog's own background shows there.
QImage PreviewImage(const TBitmap32& bm) {
  // The square is always kChangePreviewSize pixels, so the preview widget draws it without
  // scaling.
  QImage image(kChangePreviewSize, kChangePreviewSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // An empty picture leaves the whole square transparent.
  if (!bm.Empty()) {
    TBitmap32 shown = TransparencyBackdrop(bm.s_w, bm.s_h);
    shown.Draw(0, 0, bm, kBlendNormal);
    shown.Paint(image, (kChangePreviewSize - bm.s_w) / 2, (kChangePreviewSize - bm.s_h) / 2, false);
  }
  return image;
}

// The colours are made opaque first, so the icons show only the gradient's shape and colours,
// never gradientAlpha or any alpha held in the two settings.
QIcon GradientIcon(const RChangeSettings& s, int kind) {
  const TBitmap32 gradient =
      GradientBitmap(kGradientIconSize, kGradientIconSize, Opaque(s.gradientColor1), kind,
                     Opaque(s.gradientColor2));
  return QIcon(QPixmap::fromImage(gradient.CreateBitmap()));
}

}  // namespace

TChangePreview::TChangePreview(QWidget* parent) : QWidget(parent) {
  // The square plus a kFrame border on each side, which paintEvent outlines and PickAt subtracts.
  setFixedSize(kChangePreviewSize + 2 * kFrame, kChangePreviewSize + 2 * kFrame);
}

void TChangePreview::SetImage(QImage image) {
  m_image = std::move(image);
  update();
}

// Passing an empty function turns picking off and gives back the default cursor.
void TChangePreview::SetPickHandler(std::function<void(QPoint)> pick) {
  m_pick = std::move(pick);
  if (m_pick) {
    setCursor(Qt::CrossCursor);
  } else {
    unsetCursor();
  }
}

void TChangePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  // The -1 adjustment keeps the outline's right and bottom edges inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawImage(QRect(kFrame, kFrame, kChangePreviewSize, kChangePreviewSize), m_image);
}

// A press picks at once; a move picks only while a button is held, so dragging keeps picking.
void TChangePreview::mousePressEvent(QMouseEvent* event) {
  PickAt(event->position());
}

void TChangePreview::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) {
    PickAt(event->position());
  }
}

// Flooring before the cast keeps a point just left of or above the widget (as seen while dragging
// outside) negative, e.g. -0.5 gives -1 rather than 0, so Pick rejects it instead of taking the
// edge pixel.
void TChangePreview::PickAt(QPointF position) {
  if (m_pick) {
    m_pick(QPoint(static_cast<int>(std::floor(position.x())) - kFrame,
                  static_cast<int>(std::floor(position.y())) - kFrame));
  }
}

// The preview copy is reduced by the factor ChangePreviewFactor gives for the picture's size, and
// the same factor is passed to PreviewChange. When no chooser is given, AskColor is used.
TChangeForm::TChangeForm(TChangeKind kind, const TBitmap32& picture, bool askApplyToAll,
                         QWidget* parent, ColorChooser chooser)
    : QDialog(parent),
      m_kind(kind),
      m_askApplyToAll(askApplyToAll),
      m_picture(picture),
      m_factor(ChangePreviewFactor(picture.s_w, picture.s_h)),
      m_preview(ChangePreviewCopy(picture, m_factor)),
      m_settings(ChangeSettings()),
      m_chooser(chooser ? std::move(chooser) : ColorChooser(&AskColor)) {
  setWindowTitle(ChangeTitle(kind));
  // Until the user has chosen a colour, MakeTransparent starts from the bottom-left pixel: for a
  // 32 x 20 picture that is (0, 19), made opaque.
  if (kind == TChangeKind::MakeTransparent && !m_settings.transparentColorChosen &&
      !picture.Empty()) {
    m_settings.transparentColor = Opaque(picture.GetPixel(0, picture.s_h - 1));
  }

  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("Settings"));
  auto* grid = new QGridLayout(group);
  BuildGroup(grid);
  // The effects without settings show the two pictures only.
  group->setVisible(grid->count() > 0);

  // Picking is offered only on the original preview, and only for kinds ChangePicksColor accepts;
  // Pick also ignores kinds it has no case for.
  m_original = new TChangePreview(this);
  m_original->setObjectName(QStringLiteral("OriginalPreview"));
  m_original->SetImage(PreviewImage(m_preview));
  if (ChangePicksColor(kind)) {
    m_original->SetPickHandler([this](QPoint point) { Pick(point); });
  }
  m_new = new TChangePreview(this);
  m_new->setObjectName(QStringLiteral("NewPreview"));
  auto* previews = new QGridLayout;
  previews->addWidget(platform::PlainLabel(QStringLiteral("Original")), 0, 0);
  previews->addWidget(platform::PlainLabel(QStringLiteral("New")), 0, 1);
  previews->addWidget(m_original, 1, 0);
  previews->addWidget(m_new, 1, 1);

  m_applyToAll = new QCheckBox(QStringLiteral("Apply to all images in the sprite"), this);
  m_applyToAll->setChecked(m_settings.applyToAll);
  // When hidden, the box's state is never read: ApplyToAll returns false and accept leaves the
  // stored choice untouched.
  m_applyToAll->setVisible(askApplyToAll);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TChangeForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TChangeForm::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(group, 0, Qt::AlignTop);
  top->addLayout(previews);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_applyToAll);
  layout->addWidget(buttons);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Until this first call every widget holds its default value and the result preview is empty; it
  // needs m_new, so it must come after the previews exist.
  Changed();
}

// Each helper appends at the grid's current row count, so the order of calls is the order of the
// rows. The four kinds without settings add nothing, which hides the group.
void TChangeForm::BuildGroup(QGridLayout* grid) {
  using S = RChangeSettings;
  switch (m_kind) {
    case TChangeKind::BlackAndWhite:
    case TChangeKind::Invert:
    case TChangeKind::SmoothEdges:
    case TChangeKind::Opaque:
      break;
    case TChangeKind::ValueSaturation:
      AddNumber(grid, "Value:", &S::value, 0, 255);
      AddNumber(grid, "Saturation:", &S::saturation, 0, 255);
      break;
    case TChangeKind::Fade:
      AddColor(grid, "Color:", "Color", &S::fadeColor);
      AddNumber(grid, "Amount:", &S::fadeAmount, 0, 255);
      break;
    case TChangeKind::Opacity:
      AddNumber(grid, "Opacity (alpha):", &S::opacity, 0, 255);
      AddCheck(grid, "Relative", &S::opacityRelative);
      break;
    case TChangeKind::MirrorFlip:
      AddCheck(grid, "Mirror Horizontally", &S::mirror);
      AddCheck(grid, "Flip Vertically", &S::flip);
      break;
    case TChangeKind::Colorize:
      AddNumber(grid, "Hue:", &S::hue, 0, 255);
      AddHueSwatch(grid);
      AddCheck(grid, "Shift the hue", &S::hueShift);
      break;
    case TChangeKind::ColorizePartial:
      AddNumber(grid, "New Hue:", &S::partialNewHue, 0, 255);
      AddNumber(grid, "Old Hue:", &S::partialOldHue, 0, 255);
      AddNumber(grid, "Tolerance:", &S::partialTolerance, 0, 128);
      AddCheck(grid, "Shift the hue", &S::partialShift);
      break;
    case TChangeKind::Shift:
      AddNumber(grid, "Horizontal:", &S::shiftX, -255, 255);
      AddNumber(grid, "Vertical:", &S::shiftY, -255, 255);
      AddCheck(grid, "Wrap Horizontally", &S::wrapX);
      AddCheck(grid, "Wrap Vertically", &S::wrapY);
      break;
    case TChangeKind::EraseToColor:
      AddColor(grid, "Color:", "Color", &S::eraseColor);
      AddNumber(grid, "Opacity (alpha):", &S::eraseAlpha, 0, 255);
      break;
    case TChangeKind::MakeTransparent:
      AddColor(grid, "Color:", "Color", &S::transparentColor);
      AddNumber(grid, "Tolerance:", &S::transparentTolerance, 0, 255);
      break;
    case TChangeKind::Blur:
      AddChoice(grid, {"Small", "Medium", "Large"}, &S::blurAmount);
      AddCheck(grid, "Blur Colors", &S::blurColors);
      AddCheck(grid, "Blur Transparency", &S::blurAlpha);
      break;
    case TChangeKind::Rotate:
      AddNumber(grid, "Angle:", &S::angle, 0, 359);
      AddPresets(grid, &S::angle, {{"90 degrees", 90}, {"180 degrees", 180}, {"270 degrees", 270}});
      AddCheck(grid, "Clockwise", &S::clockwise);
      break;
    case TChangeKind::Scale:
      AddNumber(grid, "Percentage:", &S::scalePercent, 1, 400);
      AddCheck(grid, "Horizontal", &S::scaleHorizontal);
      AddCheck(grid, "Vertical", &S::scaleVertical);
      AddPresets(grid, &S::scalePercent, {{"Halve", 50}, {"Double", 200}});
      break;
    case TChangeKind::Outline:
      AddColor(grid, "Color:", "Color", &S::outlineColor);
      AddNumber(grid, "Thickness:", &S::outlineThickness, 1, 12);
      AddCheck(grid, "Place inside image", &S::outlineInside);
      AddCheck(grid, "Remove the image", &S::outlineRemove);
      AddCheck(grid, "Smooth", &S::outlineSmooth);
      break;
    case TChangeKind::Glow:
      AddColor(grid, "Color:", "Color", &S::glowColor);
      AddNumber(grid, "Thickness:", &S::glowThickness, 1, 32);
      AddNumber(grid, "Opacity (alpha):", &S::glowAlpha, 0, 255);
      AddCheck(grid, "Place inside image", &S::glowInside);
      break;
    case TChangeKind::Shadow:
      AddColor(grid, "Color:", "Color", &S::shadowColor);
      AddNumber(grid, "Horizontal:", &S::shadowX, -255, 255);
      AddNumber(grid, "Vertical:", &S::shadowY, -255, 255);
      AddNumber(grid, "Opacity (alpha):", &S::shadowAlpha, 0, 255);
      AddCheck(grid, "Soft shadow", &S::shadowSoft);
      break;
    case TChangeKind::Skew:
      AddNumber(grid, "Horizontal:", &S::skewX, -255, 255);
      AddNumber(grid, "Vertical:", &S::skewY, -255, 255);
      break;
    case TChangeKind::Buttonize:
      AddColor(grid, "Color:", "Color", &S::buttonColor);
      AddNumber(grid, "Thickness:", &S::buttonThickness, 1, 64);
      AddNumber(grid, "Opacity (alpha):", &S::buttonAlpha, 0, 255);
      AddCheck(grid, "Smooth Edges", &S::buttonSmooth);
      break;
    case TChangeKind::Sharpen:
      AddChoice(grid, {"Subtle", "Strong", "Special"}, &S::sharpenAmount);
      AddCheck(grid, "Sharpen Colors", &S::sharpenColors);
      AddCheck(grid, "Sharpen Transparency", &S::sharpenAlpha);
      break;
    case TChangeKind::Gradient:
      AddColor(grid, "Color1:", "Color1", &S::gradientColor1);
      AddColor(grid, "Color2:", "Color2", &S::gradientColor2);
      AddNumber(grid, "Opacity (alpha):", &S::gradientAlpha, 0, 255);
      AddGradientKinds(grid);
      AddCheck(grid, "Replace", &S::gradientReplace);
      AddCheck(grid, "Change Transparency", &S::gradientChangeAlpha);
      break;
  }
}

// Slider and spin box share the range and the field. When either changes, Changed runs this
// helper's closure, which sets both to the field's value with signals blocked, so the other one
// follows without calling set a second time.
void TChangeForm::AddNumber(QGridLayout* grid, const char* caption, IntField field, int minimum,
                            int maximum) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(minimum, maximum);
  slider->setMinimumWidth(110);
  auto* spin = new QSpinBox;
  spin->setRange(minimum, maximum);
  const int row = grid->rowCount();
  grid->addWidget(platform::PlainLabel(QString::fromLatin1(caption), spin), row, 0);
  grid->addWidget(slider, row, 1);
  grid->addWidget(spin, row, 2);
  const auto set = [this, field](int value) {
    m_settings.*field = value;
    Changed();
  };
  connect(slider, &QSlider::valueChanged, this, set);
  connect(spin, &QSpinBox::valueChanged, this, set);
  m_showers.push_back([this, field, slider, spin] {
    const QSignalBlocker quietSlider(slider);
    const QSignalBlocker quietSpin(spin);
    slider->setValue(m_settings.*field);
    spin->setValue(m_settings.*field);
  });
}

// The box spans all three columns, as it has no separate label.
void TChangeForm::AddCheck(QGridLayout* grid, const char* caption, BoolField field) {
  auto* box = new QCheckBox(QString::fromLatin1(caption));
  grid->addWidget(box, grid->rowCount(), 0, 1, 3);
  connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
    m_settings.*field = on;
    Changed();
  });
  m_showers.push_back([this, field, box] {
    const QSignalBlocker quiet(box);
    box->setChecked(m_settings.*field);
  });
}

// Ids start at 1, so the field holds 1..n for n captions. With three captions the loop ends with
// id 4, so last is 3.
void TChangeForm::AddChoice(QGridLayout* grid, std::initializer_list<const char*> captions,
                            IntField field) {
  auto* choices = new QButtonGroup(this);
  auto* row = new QHBoxLayout;
  int id = 1;
  for (const char* caption : captions) {
    auto* radio = new QRadioButton(QString::fromLatin1(caption));
    choices->addButton(radio, id++);
    row->addWidget(radio);
  }
  row->addStretch();
  grid->addLayout(row, grid->rowCount(), 0, 1, 3);
  connect(choices, &QButtonGroup::idClicked, this, [this, field](int chosen) {
    m_settings.*field = chosen;
    Changed();
  });
  m_showers.push_back([this, field, choices, last = id - 1] {
    const QSignalBlocker quiet(choices);
    // Clamping keeps an out-of-range stored value from checking no button: with three captions 0
    // checks the first and 7 the last.
    choices->button(std::clamp(m_settings.*field, 1, last))->setChecked(true);
  });
}

void TChangeForm::AddColor(QGridLayout* grid, const char* caption, const char* name,
                           ColorField field) {
  QPushButton* swatch = MakeSwatch(name);
  // Enter is for OK, also while a swatch has the focus.
  swatch->setAutoDefault(false);
  const int row = grid->rowCount();
  grid->addWidget(platform::PlainLabel(QString::fromLatin1(caption), swatch), row, 0);
  grid->addWidget(swatch, row, 1, 1, 2, Qt::AlignLeft);
  connect(swatch, &QPushButton::clicked, this, [this, field] { ChooseColor(field); });
  m_showers.push_back(
      [this, field, swatch] { PaintSwatch(swatch, ColorFromColor32(m_settings.*field)); });
}

// Presets keep no state of their own, so they register no closure; a click writes the value and
// Changed moves the matching slider and spin box through theirs.
void TChangeForm::AddPresets(QGridLayout* grid, IntField field,
                             std::initializer_list<std::pair<const char*, int>> presets) {
  auto* row = new QHBoxLayout;
  for (const auto& [caption, value] : presets) {
    auto* button = new QPushButton(QString::fromLatin1(caption));
    button->setAutoDefault(false);
    row->addWidget(button);
    // The structured binding is copied into an ordinary capture, which lambdas accept in every
    // language standard, unlike capturing the binding itself.
    connect(button, &QPushButton::clicked, this, [this, field, value = value] {
      m_settings.*field = value;
      Changed();
    });
  }
  row->addStretch();
  grid->addLayout(row, grid->rowCount(), 0, 1, 3);
}

// The swatch sits in columns 1 and 2 of its own row, with no label.
void TChangeForm::AddHueSwatch(QGridLayout* grid) {
  // Shows the hue at full saturation and value; a colour chosen through it gives its hue.
  QPushButton* swatch = MakeSwatch("HueColor");
  swatch->setAutoDefault(false);
  grid->addWidget(swatch, grid->rowCount(), 1, 1, 2, Qt::AlignLeft);
  connect(swatch, &QPushButton::clicked, this, [this] {
    const TColor32 shown = HSVToRGB(static_cast<std::uint8_t>(m_settings.hue), 255, 255, 255);
    if (const std::optional<QColor> chosen = m_chooser(ToQColor(shown))) {
      // Only the hue of the chosen colour is kept; its saturation and value are dropped.
      // Cancelling the chooser leaves the hue and the previews as they were.
      m_settings.hue = RGBToHSV(FromQColor(*chosen)).h;
      Changed();
    }
  });
  m_showers.push_back([this, swatch] {
    PaintSwatch(swatch, ColorFromColor32(
                            HSVToRGB(static_cast<std::uint8_t>(m_settings.hue), 255, 255, 255)));
  });
}

void TChangeForm::AddGradientKinds(QGridLayout* grid) {
  auto* kinds = new QButtonGroup(this);
  auto* cells = new QGridLayout;
  cells->setSpacing(2);
  // Kind 7, for example, goes to row 1, column 1.
  for (int kind = 0; kind < kGradientKinds; ++kind) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("Kind%1").arg(kind));
    button->setCheckable(true);
    button->setIconSize(QSize(kGradientIconSize, kGradientIconSize));
    kinds->addButton(button, kind);
    cells->addWidget(button, kind / 6, kind % 6);
  }
  const int row = grid->rowCount();
  // The label's buddy is the first kind's button.
  QLabel* label = platform::PlainLabel(QStringLiteral("Kind:"), kinds->button(0));
  grid->addWidget(label, row, 0, Qt::AlignTop);
  grid->addLayout(cells, row, 1, 1, 2, Qt::AlignLeft);
  connect(kinds, &QButtonGroup::idClicked, this, [this](int kind) {
    m_settings.gradientKind = kind;
    Changed();
  });
  // The icons follow the colours, so they are redrawn with every change; twelve small
  // gradients cost far less than the preview beside them.
  m_showers.push_back([this, kinds] {
    const QSignalBlocker quiet(kinds);
    for (int kind = 0; kind < kGradientKinds; ++kind) {
      kinds->button(kind)->setIcon(GradientIcon(m_settings, kind));
    }
    // For an id not in the group the button lookup returns null, so a stored gradientKind outside
    // 0..11 checks nothing.
    if (QAbstractButton* current = kinds->button(m_settings.gradientKind)) {
      current->setChecked(true);
    }
  });
}

// A cancelled chooser changes nothing and redraws nothing.
void TChangeForm::ChooseColor(ColorField field) {
  const std::optional<QColor> chosen = m_chooser(ToQColor(m_settings.*field));
  if (!chosen) {
    return;
  }
  m_settings.*field = FromQColor(*chosen);
  if (field == &RChangeSettings::transparentColor) {
    // Marks the colour as chosen so the next MakeTransparent dialog keeps it instead of taking the
    // corner pixel again.
    m_settings.transparentColorChosen = true;
  }
  Changed();
}

// The point is in preview-square coordinates; the centring offset is removed to get the reduced
// preview's pixel.
void TChangeForm::Pick(QPoint point) {
  const int pw = m_preview.s_w;
  const int ph = m_preview.s_h;
  const int x = point.x() - (kChangePreviewSize - pw) / 2;
  const int y = point.y() - (kChangePreviewSize - ph) / 2;
  // The empty check also keeps pw and ph from being zero in the divisions below.
  if (m_preview.Empty() || x < 0 || y < 0 || x >= pw || y >= ph) {
    return;
  }
  // The picture's own pixel, not the resampled preview's: a reduced preview mixes neighbouring
  // colours, and a mixed colour might match nothing in the picture the effect is applied to.
  const auto ox = static_cast<std::int32_t>(std::int64_t{x} * m_picture.s_w / pw);
  // The 64-bit product avoids overflow before dividing. Example: a 400-pixel-wide picture shown
  // 100 wide, x = 37 gives 37 * 400 / 100 = 148.
  const auto oy = static_cast<std::int32_t>(std::int64_t{y} * m_picture.s_h / ph);
  const TColor32 picked = Opaque(m_picture.GetPixel(ox, oy));
  switch (m_kind) {
    case TChangeKind::Fade:
      m_settings.fadeColor = picked;
      break;
    case TChangeKind::ColorizePartial:
      // Partial colorizing takes only the picked colour's hue.
      m_settings.partialOldHue = RGBToHSV(picked).h;
      break;
    case TChangeKind::EraseToColor:
      m_settings.eraseColor = picked;
      break;
    case TChangeKind::MakeTransparent:
      m_settings.transparentColor = picked;
      m_settings.transparentColorChosen = true;
      break;
    case TChangeKind::Outline:
      m_settings.outlineColor = picked;
      break;
    case TChangeKind::Glow:
      m_settings.glowColor = picked;
      break;
    case TChangeKind::Buttonize:
      m_settings.buttonColor = picked;
      break;
    // Kinds without a colour to pick return here without redrawing.
    default:
      return;
  }
  Changed();
}

// The closures run first so every widget shows the new settings, then the result preview is
// rebuilt; every edit, pick and preset ends here.
void TChangeForm::Changed() {
  for (const std::function<void()>& show : m_showers) {
    show();
  }
  ShowNew();
}

void TChangeForm::ShowNew() {
  // The effect is applied to a fresh copy each time, so m_preview stays the original and edits
  // never build on each other's results.
  TBitmap32 changed = m_preview;
  PreviewChange(changed, m_kind, m_settings, m_factor);
  m_new->SetImage(PreviewImage(changed));
}

bool TChangeForm::ApplyToAll() const {
  return m_askApplyToAll && m_applyToAll->isChecked();
}

// Only OK stores the working copy into ChangeSettings(); Cancel discards it. applyToAll is written
// only when its box was shown.
void TChangeForm::accept() {
  if (m_askApplyToAll) {
    m_settings.applyToAll = m_applyToAll->isChecked();
  }
  ChangeSettings() = m_settings;
  QDialog::accept();
}

// The dialog runs modally. The apply-to-all answer is written even when the dialog was cancelled;
// callers decide from the returned acceptance whether to use it.
bool TChangeForm::Run(TChangeKind kind, const TBitmap32& picture, bool askApplyToAll,
                      QWidget* parent, bool* applyToAll) {
  TChangeForm form(kind, picture, askApplyToAll, parent);
  const bool accepted = form.exec() == QDialog::Accepted;
  if (applyToAll != nullptr) {
    *applyToAll = form.ApplyToAll();
  }
  return accepted;
}

}  // namespace imaging
