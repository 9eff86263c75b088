/*
 * Checks the CResizeScales arithmetic, then the resize dialog and the grid settings form. The
 * dialog writes an RResizeRequest only on accept and corrects out-of-range values. The grid form
 * takes an injected colour chooser and writes its five values only on accept.
 */
#include "imaging/ui/Resize_Form.h"
#include "support/FormTesting.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace imaging {
namespace {

using testing_support::LaidOutInFull;

TEST(ResizeScales, EditingOneFieldSetsItsAxisAndWithTheAspectTheOther) {
  CResizeScales scales(200, 100);
  EXPECT_EQ(scales.Pixels(0), 200);
  EXPECT_EQ(scales.Percent(1), 100);
  // 50 % of 200 gives 100, and keeping the aspect sets the height to 50 % of 100, which is 50.
  scales.EditPercent(0, 50);
  EXPECT_EQ(scales.Pixels(0), 100);
  EXPECT_EQ(scales.Pixels(1), 50) << "the aspect is kept";
  scales.keepAspect = false;
  scales.EditPixels(1, 75);
  EXPECT_EQ(scales.Percent(1), 75);
  EXPECT_EQ(scales.Percent(0), 50);
  // 1 pixel of 200 is 0.5 %, which rounds to even, giving 0.
  scales.EditPixels(0, 1);
  EXPECT_EQ(scales.Percent(0), 0) << "half a percent rounds to even";
  // Zero and negative sizes are treated as 1, so the height reads 1 pixel.
  EXPECT_EQ(CResizeScales(0, -5).Pixels(1), 1) << "sizes below 1 count as 1";
}

TEST(ResizeDialog, OnlyOkStoresAndInvalidValuesAreMadeValid) {
  RResizeRequest request;
  request.width = 64;
  request.height = 32;
  request.corner = 12;
  request.quality = 0;
  {
    TResizeDialog dialog(request);
    dialog.show();
    EXPECT_TRUE(LaidOutInFull(dialog));
    auto spins = dialog.findChildren<QSpinBox*>();
    ASSERT_EQ(spins.size(), 4U);
    // Percent of the width, then its pixels; then the height's.
    spins[0]->setValue(200);
    // 200 % of the width 64 gives 128, and the kept aspect doubles the height 32 to 64.
    EXPECT_EQ(spins[1]->value(), 128);
    EXPECT_EQ(spins[3]->value(), 64) << "the height follows";
    dialog.reject();
  }
  EXPECT_EQ(request.width, 64) << "Cancel stores nothing";
  // Corner 12 and quality 0 come back as 5 and 2: the corrected values are written even though
  // Cancel stored nothing else.
  EXPECT_EQ(request.corner, 5);
  EXPECT_EQ(request.quality, 2);
  {
    TResizeDialog dialog(request);
    auto spins = dialog.findChildren<QSpinBox*>();
    EXPECT_EQ(spins[0]->value(), 100) << "the scales start at 1 every time";
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
      if (box->text() == QStringLiteral("Keep &aspect ratio")) {
        box->setChecked(false);
      }
    }
    spins[3]->setValue(48);
    // With the aspect unchecked, changing the height leaves the width at 64.
    EXPECT_EQ(spins[1]->value(), 64);
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
      // The button labelled 7 sets the corner value.
      if (button->text() == QStringLiteral("7")) {
        button->click();
      }
    }
    testing_support::SaveScreenshots(dialog, QStringLiteral("resize"));
    dialog.accept();
  }
  EXPECT_EQ(request.width, 64);
  EXPECT_EQ(request.height, 48);
  EXPECT_EQ(request.corner, 7);
}

TEST(GridForm, OkTakesAllFiveValuesAndCancelNone) {
  RGridSettings settings;
  const auto chooser = [](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
  {
    TGridForm form(settings, nullptr, chooser);
    form.show();
    EXPECT_TRUE(LaidOutInFull(form));
    // The first spin box is the horizontal size.
    form.findChildren<QSpinBox*>()[0]->setValue(8);
    form.findChild<QPushButton*>(QStringLiteral("GridColor"))->click();
    form.reject();
  }
  EXPECT_EQ(settings.hsize, 1);
  // After reject the size and colour keep their defaults.
  EXPECT_EQ(settings.color, (platform::TColor{128, 128, 128}));
  {
    TGridForm form(settings, nullptr, chooser);
    form.findChildren<QSpinBox*>()[0]->setValue(8);
    form.findChildren<QSpinBox*>()[1]->setValue(1000);
    form.findChild<QPushButton*>(QStringLiteral("GridColor"))->click();
    for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
      // Toggling every box turns xorMode and snap from false to true.
      box->setChecked(!box->isChecked());
    }
    testing_support::SaveScreenshots(form, QStringLiteral("grid-settings"));
    form.accept();
  }
  EXPECT_EQ(settings.hsize, 8);
  EXPECT_EQ(settings.vsize, 1000);
  EXPECT_EQ(settings.color, (platform::TColor{10, 20, 30}));
  EXPECT_TRUE(settings.xorMode);
  EXPECT_TRUE(settings.snap);
}

}  // namespace
}  // namespace imaging
