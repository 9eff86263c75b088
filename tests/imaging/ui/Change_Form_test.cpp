/*
 * Exercises the effect dialog TChangeForm through its widgets. For every change kind it checks the
 * title and the captions in the "Settings" group. Other tests drive fields, sliders, buttons and
 * synthetic mouse presses on the original preview, then compare the new preview with ApplyChange
 * run on a copy of the picture. ChangeSettings() is the state shared between dialogs: accept
 * writes the form's values there and the next form starts from them, so the fixture resets it
 * around every test. Colour questions go to an injected chooser, so no real colour dialog opens.
 */
#include "imaging/ui/Change_Form.h"

#include "imaging/Bitmap32_Effects.h"
#include "support/FormTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace imaging {
namespace {

using testing_support::Button;
using testing_support::LaidOutInFull;

// Opaque pixels of distinct colours, so a preview pixel shows exactly what the effect gave.
TBitmap32 Picture(std::int32_t w = 20, std::int32_t h = 10) {
  // Red is 12*x, green 25*y and blue 200-7*x. For the default 20 x 10 picture red tops out at 228,
  // green at 225 and blue stays at 67 or more, so no channel wraps in the uint8_t casts and no two
  // pixels share a colour.
  TBitmap32 bm(w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      bm.SetPixel(x, y,
                  MakeColor32(static_cast<std::uint8_t>(12 * x), static_cast<std::uint8_t>(25 * y),
                              static_cast<std::uint8_t>(200 - 7 * x), 255));
    }
  }
  return bm;
}

// A picture as users give it: a coloured disc on a transparent ground.
TBitmap32 Sprite() {
  // The disc has radius 40 around (60, 45) and uses a strict inequality, so x runs 21..99 and the
  // hue 2*x runs 42..198; pixels outside the disc keep whatever the TBitmap32 constructor gave
  // them.
  TBitmap32 bm(120, 90);
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      if ((x - 60) * (x - 60) + (y - 45) * (y - 45) < 40 * 40) {
        bm.SetPixel(x, y, HSVToRGB(static_cast<std::uint8_t>(2 * x), 200, 230, 255));
      }
    }
  }
  return bm;
}

// Where pixel (x, y) of a picture that fits the preview unscaled is shown in the square.
QPoint Shown(const TBitmap32& picture, std::int32_t x, std::int32_t y) {
  // Centres by half the leftover space, with integer division. The 400 x 40 test puts its 200 x 20
  // copy at row 90, which fits a 200-pixel square; in that square a 20 x 10 picture starts at (90,
  // 95).
  return {(kChangePreviewSize - picture.s_w) / 2 + x, (kChangePreviewSize - picture.s_h) / 2 + y};
}

// A point of the preview square in the coordinates of the preview widget, inside its frame.
QPoint OnWidget(QPoint square) {
  // Events are delivered in widget coordinates, which begin at the outer edge of the frame, so
  // square points are moved in by kFrame on both axes.
  return square + QPoint(TChangePreview::kFrame, TChangePreview::kFrame);
}

// Matches the label text exactly, colon included, and takes the first label whose buddy is a spin
// box; throwing logic_error makes a renamed caption fail the test instead of returning null.
QSpinBox* Field(const QWidget& form, const QString& caption) {
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->text() == caption) {
      if (auto* spin = qobject_cast<QSpinBox*>(label->buddy())) {
        return spin;
      }
    }
  }
  throw std::logic_error("no field captioned " + caption.toStdString());
}

TChangePreview* Preview(const QWidget& form, const char* name) {
  // Looks the preview up by object name, so both "OriginalPreview" and "NewPreview" must keep
  // those names.
  return testing_support::Child<TChangePreview>(form, name);
}

void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  // A press always reports LeftButton as the button that changed, while `buttons` gives the held
  // mask; a move reports NoButton, as Qt does for moves.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons,
                    Qt::NoModifier);
  // sendEvent delivers synchronously, so the preview's handler has run and any picked value is
  // stored in the form before Mouse returns.
  QApplication::sendEvent(widget, &event);
}

class ChangeFormTest : public ::testing::Test {
 protected:
  // A default RChangeSettings gives the starting values the tests expect, such as fadeAmount 127
  // and opaque black colours; resetting in TearDown too keeps values accepted here out of other
  // test suites.
  void SetUp() override { ChangeSettings() = RChangeSettings(); }
  void TearDown() override { ChangeSettings() = RChangeSettings(); }

  // Answers every colour question with `m_answer`, and counts the questions.
  ColorChooser Chooser() {
    // The optional is always engaged, so every question counts as answered with m_answer; the
    // captured `this` needs the fixture to outlive the form.
    return [this](const QColor&) {
      ++m_asked;
      return std::optional<QColor>(m_answer);
    };
  }

  QColor m_answer{10, 20, 30};
  int m_asked = 0;
};

TEST_F(ChangeFormTest, EachKindOpensWithItsTitleAndOnlyItsControls) {
  const struct {
    TChangeKind kind;
    const char* title;
    QStringList captions;
  } cases[] = {
      {TChangeKind::BlackAndWhite, "Make Black and White", {}},
      {TChangeKind::ValueSaturation, "Change the Value and Saturation", {"Value:", "Saturation:"}},
      {TChangeKind::Invert, "Invert the Color", {}},
      {TChangeKind::Fade, "Fade to a Color", {"Color:", "Amount:"}},
      {TChangeKind::Opacity, "Change the Opacity (alpha)", {"Opacity (alpha):", "Relative"}},
      {TChangeKind::MirrorFlip,
       "Mirror/Flip the Image",
       {"Mirror Horizontally", "Flip Vertically"}},
      {TChangeKind::Colorize, "Colorize the Image", {"Hue:", "Shift the hue"}},
      {TChangeKind::ColorizePartial,
       "Colorize the Image Partial",
       {"New Hue:", "Old Hue:", "Tolerance:", "Shift the hue"}},
      {TChangeKind::Shift,
       "Shift the Image",
       {"Horizontal:", "Vertical:", "Wrap Horizontally", "Wrap Vertically"}},
      {TChangeKind::EraseToColor, "Erase to a Color", {"Color:", "Opacity (alpha):"}},
      {TChangeKind::MakeTransparent, "Make a Color Transparent", {"Color:", "Tolerance:"}},
      {TChangeKind::Blur,
       "Blur the Image",
       {"Small", "Medium", "Large", "Blur Colors", "Blur Transparency"}},
      {TChangeKind::Rotate,
       "Rotate the Image",
       {"Angle:", "90 degrees", "180 degrees", "270 degrees", "Clockwise"}},
      {TChangeKind::Scale,
       "Scale the Image",
       {"Percentage:", "Horizontal", "Vertical", "Halve", "Double"}},
      {TChangeKind::Outline,
       "Add an Outline to the Image",
       {"Color:", "Thickness:", "Place inside image", "Remove the image", "Smooth"}},
      {TChangeKind::SmoothEdges, "Smooth the Edges", {}},
      {TChangeKind::Opaque, "Make the Image Opaque", {}},
      {TChangeKind::Glow,
       "Add Glow to the Image",
       {"Color:", "Thickness:", "Opacity (alpha):", "Place inside image"}},
      {TChangeKind::Shadow,
       "Add a Shadow to the Image",
       {"Color:", "Horizontal:", "Vertical:", "Opacity (alpha):", "Soft shadow"}},
      {TChangeKind::Skew, "Skew the Image", {"Horizontal:", "Vertical:"}},
      {TChangeKind::Buttonize,
       "Turn the Image into a Button",
       {"Color:", "Thickness:", "Opacity (alpha):", "Smooth Edges"}},
      {TChangeKind::Sharpen,
       "Sharpen the Image",
       {"Subtle", "Strong", "Special", "Sharpen Colors", "Sharpen Transparency"}},
      {TChangeKind::Gradient,
       "Gradient Fill",
       {"Color1:", "Color2:", "Opacity (alpha):", "Kind:", "Replace", "Change Transparency"}},
  };
  // The table must hold one row per kind, so adding a kind without a row fails here.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kChangeKindCount));
  const TBitmap32 picture = Picture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // With false as the third argument the apply-to-all box stays hidden, so its caption is
    // missing from every expected list.
    TChangeForm form(c.kind, picture, false, nullptr, Chooser());
    form.show();
    EXPECT_TRUE(LaidOutInFull(form));
    EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.title));
    auto* group = testing_support::Child<QGroupBox>(form, "Settings");
    QStringList shown;
    // Kinds with no settings hide the whole group, which leaves `shown` empty to match their empty
    // caption lists.
    if (group->isVisible()) {
      for (QLabel* label : group->findChildren<QLabel*>()) {
        shown << label->text();
      }
      for (QAbstractButton* button : group->findChildren<QAbstractButton*>()) {
        // Buttons without text are colour swatches; they are left out of the captions and checked
        // for their tooltip below.
        if (!button->text().isEmpty()) {
          shown << button->text();
        }
      }
    }
    QStringList expected = c.captions;
    // Sorting both lists makes the comparison ignore the order in which findChildren returns
    // widgets.
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);

    // The cross-hair cursor on the original preview shows that a click there picks a colour, and
    // it must appear exactly for the kinds ChangePicksColor names.
    const bool picks = Preview(form, "OriginalPreview")->cursor().shape() == Qt::CrossCursor;
    EXPECT_EQ(picks, ChangePicksColor(c.kind)) << "a cross-hair where a click picks";
    for (QPushButton* swatch : group->findChildren<QPushButton*>()) {
      if (swatch->text().isEmpty()) {
        EXPECT_EQ(swatch->toolTip(), QStringLiteral("Click to change the color"));
      }
    }
  }
}

TEST_F(ChangeFormTest, EveryControlChangeRecomputesTheNewPicture) {
  const TBitmap32 picture = Picture();
  TChangeForm form(TChangeKind::ValueSaturation, picture, false);
  form.show();
  const QImage original = Preview(form, "OriginalPreview")->Image();
  const QPoint probe = Shown(picture, 7, 4);
  // The picture fits unscaled, so the preview pixel at `probe` is the picture's own pixel (7, 4).
  EXPECT_EQ(original.pixel(probe), picture.GetPixel(7, 4));

  // setValue emits the change signal synchronously, so the new preview is recomputed before the
  // next line reads it.
  Field(form, QStringLiteral("Value:"))->setValue(255);
  RChangeSettings s;
  s.value = 255;
  TBitmap32 expected = picture;
  ApplyChange(expected, TChangeKind::ValueSaturation, s);
  EXPECT_EQ(Preview(form, "NewPreview")->Image().pixel(probe), expected.GetPixel(7, 4));

  // The slider and the field beside it are one control.
  form.findChildren<QSlider*>().at(1)->setValue(0);
  // The second slider belongs to Saturation; moving it to 0 must update the spin box beside it as
  // well as the preview.
  EXPECT_EQ(Field(form, QStringLiteral("Saturation:"))->value(), 0);
  s.saturation = 0;
  expected = picture;
  ApplyChange(expected, TChangeKind::ValueSaturation, s);
  EXPECT_EQ(Preview(form, "NewPreview")->Image().pixel(probe), expected.GetPixel(7, 4));
  // Recomputing never touches the original preview.
  EXPECT_EQ(Preview(form, "OriginalPreview")->Image(), original);
}

TEST_F(ChangeFormTest, OkStoresTheValuesForTheNextUseAndCancelKeepsThem) {
  const TBitmap32 picture = Picture();
  {
    TChangeForm form(TChangeKind::Fade, picture, false, nullptr, Chooser());
    Field(form, QStringLiteral("Amount:"))->setValue(30);
    // The Color button asks the chooser, which answers (10, 20, 30).
    testing_support::Child<QPushButton>(form, "Color")->click();
    form.reject();
  }
  // After reject the stored values are still the defaults, even though the amount and the colour
  // were changed.
  EXPECT_EQ(ChangeSettings().fadeAmount, 127);
  EXPECT_EQ(ChangeSettings().fadeColor, 0xFF000000u);
  {
    TChangeForm form(TChangeKind::Fade, picture, false, nullptr, Chooser());
    EXPECT_EQ(Field(form, QStringLiteral("Amount:"))->value(), 127);
    Field(form, QStringLiteral("Amount:"))->setValue(30);
    testing_support::Child<QPushButton>(form, "Color")->click();
    form.accept();
  }
  EXPECT_EQ(ChangeSettings().fadeAmount, 30);
  // 0xFF0A141E is the chooser's (10, 20, 30) stored with full alpha.
  EXPECT_EQ(ChangeSettings().fadeColor, 0xFF0A141Eu);
  // This form has no chooser and still opens with the amount stored by the accepted form.
  TChangeForm again(TChangeKind::Fade, picture, false);
  EXPECT_EQ(Field(again, QStringLiteral("Amount:"))->value(), 30);
}

TEST_F(ChangeFormTest, ApplyToAllShowsOnlyWhenAskedAndKeepsItsStateOnOk) {
  const TBitmap32 picture = Picture();
  {
    TChangeForm form(TChangeKind::Invert, picture, false);
    form.show();
    EXPECT_FALSE(Button(form, QStringLiteral("Apply to all images in the sprite"))->isVisible());
    EXPECT_FALSE(form.ApplyToAll()) << "the image editor changes its one image";
    form.accept();
  }
  // With true the box is shown and starts checked; clicking it clears ApplyToAll at once, and then
  // the form is closed either way.
  const auto uncheckAndClose = [&](bool ok) {
    TChangeForm form(TChangeKind::Invert, picture, true);
    form.show();
    EXPECT_TRUE(LaidOutInFull(form));
    QAbstractButton* box = Button(form, QStringLiteral("Apply to all images in the sprite"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form.ApplyToAll());
    box->click();
    EXPECT_FALSE(form.ApplyToAll());
    ok ? form.accept() : form.reject();
  };
  uncheckAndClose(false);
  // The run closed with reject leaves the box checked for the next form, which the check inside
  // the lambda proves; only this accepted run stores the unchecked state.
  uncheckAndClose(true);
  TChangeForm form(TChangeKind::Invert, picture, true);
  EXPECT_FALSE(Button(form, QStringLiteral("Apply to all images in the sprite"))->isChecked());
}

TEST_F(ChangeFormTest, ClickingOrDraggingOnTheOriginalPicksThePicturesOwnPixel) {
  // Stripes one pixel wide, reduced to half in the preview, where they mix into a colour the
  // picture does not have; the pick must still give one of the picture's colours.
  TBitmap32 picture(400, 40);
  // Even columns are opaque red and odd columns half-transparent blue.
  for (std::int32_t x = 0; x < picture.s_w; ++x) {
    picture.FillRect(x, 0, 1, picture.s_h, x % 2 == 0 ? 0xFFFF0000u : 0x800000FFu, kBlendCopy);
  }
  TChangeForm form(TChangeKind::Fade, picture, false);
  form.show();
  TChangePreview* original = Preview(form, "OriginalPreview");
  const QImage before = Preview(form, "NewPreview")->Image();
  // The preview copy is 200 x 20, at (0, 90); its pixel 10 shows the picture's 20 and 21.
  Mouse(original, QEvent::MouseButtonPress, OnWidget({10, 95}), Qt::LeftButton);
  form.accept();
  EXPECT_EQ(ChangeSettings().fadeColor, 0xFFFF0000u);
  // Picking also recomputes the new preview, as the fade colour now differs from the default.
  EXPECT_NE(Preview(form, "NewPreview")->Image(), before);

  // Dragging picks all the way; the last pixel is what counts.
  TBitmap32 halves(20, 10, 0xFFFF0000u);
  // The left half stays opaque red and columns 10..19 become half-transparent blue.
  halves.FillRect(10, 0, 10, 10, 0x800000FFu, kBlendCopy);
  TChangeForm drag(TChangeKind::Glow, halves, false);
  TChangePreview* dragged = Preview(drag, "OriginalPreview");
  Mouse(dragged, QEvent::MouseButtonPress, OnWidget(Shown(halves, 2, 2)), Qt::LeftButton);
  Mouse(dragged, QEvent::MouseMove, OnWidget(Shown(halves, 15, 2)), Qt::LeftButton);
  drag.accept();
  // The move with the button held ends on column 15, so blue is stored, and with alpha 0xFF
  // although the pixel has alpha 0x80.
  EXPECT_EQ(ChangeSettings().glowColor, 0xFF0000FFu) << "a picked colour is opaque";

  TChangeForm away(TChangeKind::Outline, picture, false);
  TChangePreview* outside = Preview(away, "OriginalPreview");
  Mouse(outside, QEvent::MouseMove, OnWidget({11, 95}), Qt::NoButton);
  // Point (10, 10) is above the copy's rows 90..109, so the press hits no pixel.
  Mouse(outside, QEvent::MouseButtonPress, OnWidget({10, 10}), Qt::LeftButton);
  away.accept();
  EXPECT_EQ(ChangeSettings().outlineColor, 0xFF000000u)
      << "moving without a button and clicking beside the picture pick nothing";
}

TEST_F(ChangeFormTest, PartialColouringPicksTheHueIntoOldHue) {
  TBitmap32 picture(10, 10, HSVToRGB(100, 255, 255, 255));
  picture.SetPixel(3, 3, HSVToRGB(40, 200, 200, 255));
  TChangeForm form(TChangeKind::ColorizePartial, picture, false);
  Mouse(Preview(form, "OriginalPreview"), QEvent::MouseButtonPress, OnWidget(Shown(picture, 3, 3)),
        Qt::RightButton);
  // A press on the picture fills Old Hue, not the kind's New Hue, with the pixel's hue as RGBToHSV
  // computes it.
  EXPECT_EQ(Field(form, QStringLiteral("Old Hue:"))->value(), RGBToHSV(picture.GetPixel(3, 3)).h);
}

TEST_F(ChangeFormTest, MakingAColourTransparentStartsFromTheBottomLeftPixelUntilOneIsChosen) {
  const TBitmap32 picture = Picture();
  const TColor32 bottomLeft = picture.GetPixel(0, picture.s_h - 1);
  {
    TChangeForm form(TChangeKind::MakeTransparent, picture, false);
    // Accepting without a pick stores the picture's bottom-left pixel as the colour.
    form.accept();
  }
  EXPECT_EQ(ChangeSettings().transparentColor, bottomLeft);
  TBitmap32 applied = picture;
  ApplyChange(applied, TChangeKind::MakeTransparent, ChangeSettings());
  // Applying the change keeps that pixel's RGB and clears its alpha to 0.
  EXPECT_EQ(applied.GetPixel(0, picture.s_h - 1), bottomLeft & 0x00FFFFFFu);

  // Another picture starts from its own corner, until the user has picked a colour.
  TBitmap32 other = picture;
  // Only the corner differs, so pixel (5, 5) is the same in both pictures.
  other.SetPixel(0, other.s_h - 1, 0xFF123456u);
  {
    TChangeForm form(TChangeKind::MakeTransparent, other, false);
    // The swatch shows this picture's own corner, not the colour stored by the previous form.
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Color"))->styleSheet(),
              QStringLiteral("background-color: #123456"));
    Mouse(Preview(form, "OriginalPreview"), QEvent::MouseButtonPress, OnWidget(Shown(other, 5, 5)),
          Qt::LeftButton);
    form.accept();
  }
  TChangeForm form(TChangeKind::MakeTransparent, other, false);
  form.accept();
  // Once a colour has been picked, later forms start from it even though the corner differs.
  EXPECT_EQ(ChangeSettings().transparentColor, picture.GetPixel(5, 5));
}

TEST_F(ChangeFormTest, ButtonsSetTheAngleAndThePercentage) {
  const TBitmap32 picture = Sprite();
  TChangeForm rotate(TChangeKind::Rotate, picture, false);
  rotate.show();
  // The rotated preview at the starting angle, kept to compare with after the button changes the
  // angle.
  const QImage quarter = Preview(rotate, "NewPreview")->Image();
  // The button sets the Angle field, and the new preview follows it.
  Button(rotate, QStringLiteral("180 degrees"))->click();
  EXPECT_EQ(Field(rotate, QStringLiteral("Angle:"))->value(), 180);
  EXPECT_NE(Preview(rotate, "NewPreview")->Image(), quarter);
  Button(rotate, QStringLiteral("270 degrees"))->click();
  EXPECT_EQ(Field(rotate, QStringLiteral("Angle:"))->value(), 270);
  EXPECT_TRUE(LaidOutInFull(rotate));
  testing_support::SaveScreenshots(rotate, QStringLiteral("change-rotate"));

  TChangeForm scale(TChangeKind::Scale, picture, false);
  Button(scale, QStringLiteral("Halve"))->click();
  EXPECT_EQ(Field(scale, QStringLiteral("Percentage:"))->value(), 50);
  // Double after Halve gives 200, not 100, so each button sets a fixed percentage instead of
  // scaling the current one.
  Button(scale, QStringLiteral("Double"))->click();
  EXPECT_EQ(Field(scale, QStringLiteral("Percentage:"))->value(), 200);
  scale.accept();
  EXPECT_EQ(ChangeSettings().scalePercent, 200);
}

TEST_F(ChangeFormTest, TheHueSwatchFollowsTheHueAndGivesTheHueOfAChosenColour) {
  TChangeForm form(TChangeKind::Colorize, Picture(), false, nullptr, Chooser());
  auto* swatch = testing_support::Child<QPushButton>(form, "HueColor");
  // The swatch colour is set through its style sheet, so comparing the sheet text shows whether
  // the hue changed it.
  const QString red = swatch->styleSheet();
  Field(form, QStringLiteral("Hue:"))->setValue(85);
  EXPECT_NE(swatch->styleSheet(), red);
  m_answer = QColor(0, 0, 255);
  swatch->click();
  // Clicking the hue swatch asks the chooser exactly once, and the Hue field takes the chosen
  // colour's hue.
  EXPECT_EQ(m_asked, 1);
  EXPECT_EQ(Field(form, QStringLiteral("Hue:"))->value(), RGBToHSV(0xFF0000FFu).h);
}

TEST_F(ChangeFormTest, GradientKindsShowTheCurrentColoursAndChooseTheKind) {
  TChangeForm form(TChangeKind::Gradient, Sprite(), true, nullptr, Chooser());
  form.show();
  std::vector<QToolButton*> kinds;
  // There are twelve kind buttons, found by the object names Kind0 to Kind11.
  for (int kind = 0; kind < 12; ++kind) {
    kinds.push_back(testing_support::Child<QToolButton>(
        form, (QByteArray("Kind") + QByteArray::number(kind)).constData()));
  }
  EXPECT_TRUE(kinds[0]->isChecked());
  // Renders each icon at 24 x 24 with scale 1 in ARGB32, so it can be compared pixel for pixel
  // with a GradientBitmap.
  const auto icon = [](QToolButton* button) {
    return button->icon()
        .pixmap(QSize(24, 24), 1.0)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
  };
  // The reference runs from opaque black (the starting Color1) to `col2` over the same 24 x 24
  // area.
  const auto gradient = [](int kind, TColor32 col2) {
    return GradientBitmap(24, 24, 0xFF000000u, kind, col2).CreateBitmap();
  };
  EXPECT_EQ(icon(kinds[8]), gradient(8, 0xFFFFFFFFu));
  // Choosing Color2 must redraw every kind's icon; kinds 8 and 11 are sampled.
  testing_support::Child<QPushButton>(form, "Color2")->click();
  EXPECT_EQ(icon(kinds[8]), gradient(8, 0xFF0A141Eu)) << "redrawn with the chosen colour";
  EXPECT_EQ(icon(kinds[11]), gradient(11, 0xFF0A141Eu));

  const QImage before = Preview(form, "NewPreview")->Image();
  // Choosing kind 3 recomputes the preview, and accept stores both the kind and the chosen Color2.
  kinds[3]->click();
  EXPECT_NE(Preview(form, "NewPreview")->Image(), before);
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("change-gradient"));
  form.accept();
  EXPECT_EQ(ChangeSettings().gradientKind, 3);
  EXPECT_EQ(ChangeSettings().gradientColor2, 0xFF0A141Eu);
}

TEST_F(ChangeFormTest, LargePicturesShowReducedAndCentred) {
  TBitmap32 picture(600, 300, 0xFF2080C0u);
  // The left half becomes fully transparent and the right half stays opaque.
  picture.FillRect(0, 0, 300, 300, 0x00000000u, kBlendCopy);
  TChangeForm form(TChangeKind::Shadow, picture, true);
  form.show();
  EXPECT_TRUE(LaidOutInFull(form));
  const QImage shown = Preview(form, "OriginalPreview")->Image();
  // The picture is halved to 200 x 100 and centred at rows 50..149, so (150, 100) falls in the
  // right half's copy.
  EXPECT_EQ(shown.pixel(150, 100), 0xFF2080C0u) << "the right half, reduced to 200 x 100";
  // Row 40 is above the copy, where the preview paints nothing.
  EXPECT_EQ(qAlpha(shown.pixel(100, 40)), 0) << "above the picture the dialog shows through";
  // Under the transparent left half the preview draws an opaque backdrop.
  EXPECT_EQ(qAlpha(shown.pixel(50, 100)), 255) << "the backdrop under transparent pixels";
  testing_support::SaveScreenshots(form, QStringLiteral("change-shadow"));
}

}  // namespace
}  // namespace imaging
