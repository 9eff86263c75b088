/*
 * Checks that the shell's icons and logo stay readable on both the default palette and a dark test
 * palette. IconsTest runs each case twice: its parameter decides whether the dark palette is
 * installed for the test, and the saved palette is restored afterwards. Contrast comes from a
 * luminance formula, and strokes are found by sampling each icon's pixels at 32 x 32. A separate
 * test checks the program icon's sizes and transparency.
 */
#include "shell/Vorzel_Icons.h"

#include "model/Resource_List.h"
#include "platform/Platform_Icons.h"
#include "support/FormTesting.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace shell {
namespace {

// Each channel is made linear (divided by 12.92 at or below 0.03928, otherwise raised to the power
// 2.4) and then weighted 0.2126/0.7152/0.0722, so white gives 1 and black gives 0.
double Luminance(const QColor& colour) {
  const auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // For white against black this is (1 + 0.05) / (0 + 0.05) = 21, and for two equal colours it is
  // 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether some opaque pixel of the icon at 32 x 32 is drawn in about this colour.
bool HasPixelNear(const QIcon& icon, const QColor& ink) {
  const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = QColor::fromRgba(image.pixel(x, y));
      // Only fully opaque pixels count, so antialiased edges mixed with transparency are ignored.
      // A ratio under 1.3 counts as the same colour.
      if (pixel.alpha() == 255 && Contrast(pixel, ink) < 1.3) {
        return true;
      }
    }
  }
  return false;
}

class IconsTest : public ::testing::TestWithParam<bool> {
 protected:
  IconsTest() {
    if (GetParam()) {
      QApplication::setPalette(testing_support::DarkPalette());
    }
  }
  ~IconsTest() override { QApplication::setPalette(m_light); }

  // The member initialiser runs before the constructor body, so the palette is saved before the
  // dark one can replace it, and the destructor restores it.
  const QPalette m_light = QApplication::palette();
};

TEST_P(IconsTest, OutlinesAndTheLogoKeepContrastWithTheWindow) {
  const QPalette palette = QApplication::palette();
  const QColor window = palette.color(QPalette::Window);
  // Both the outline ink and the logo text need a contrast of at least 4.5 against the window
  // colour.
  EXPECT_GE(Contrast(platform::IconInk(palette), window), 4.5);
  EXPECT_GE(Contrast(LogoTextColor(palette), window), 4.5);

  // Every stroke in the ink of the palette: on a dark one, nothing is left in the dark ink of
  // light palettes, which would vanish into the window.
  const QColor ink = platform::IconInk(palette);
  // This is the ink for the saved light palette. With the dark parameter, no stroke may still be
  // drawn in it.
  const QColor darkInk = platform::IconInk(m_light);
  const auto expectInked = [&](const QIcon& icon, const std::string& what) {
    EXPECT_TRUE(HasPixelNear(icon, ink)) << what;
    if (GetParam()) {
      EXPECT_FALSE(HasPixelNear(icon, darkInk)) << what;
    }
  };
  for (const int kind : {model::kKindObjects, model::kKindSprites, model::kKindSounds,
                         model::kKindRooms, model::kKindBackgrounds, model::kKindScripts,
                         model::kKindPaths, model::kKindFonts, model::kKindGameInfo,
                         model::kKindSettings, model::kKindTimeLines, model::kKindExtensions}) {
    expectInked(KindIcon(kind), "kind " + std::to_string(kind));
  }
  for (const char* tool : {"New1", "Open1", "Save1", "Createstandalone1", "Run1", "Debug1"}) {
    expectInked(ToolIcon(QString::fromLatin1(tool)), tool);
  }
  expectInked(FolderIcon(true), "open folder");
  // Exit1 is expected to have no icon at all.
  EXPECT_TRUE(ToolIcon(QStringLiteral("Exit1")).isNull());

  const QImage logo = LogoPixmap(1, palette).toImage();
  // At scale 1 the logo is 180 x 40 pixels.
  EXPECT_EQ(logo.size(), QSize(180, 40));
}

// The parameter values are named Light and Dark in the test names.
INSTANTIATE_TEST_SUITE_P(Palettes, IconsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

TEST(ProgramIcon, HasEverySizeTheDesktopAsksFor) {
  const QIcon icon = ProgramIcon();
  for (const int size : kProgramIconSizes) {
    EXPECT_EQ(ProgramImage(size).size(), QSize(size, size));
    EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size));
  }
  // Opaque in the middle, transparent in the corner.
  const QImage image = ProgramImage(64);
  // In a 64-pixel image, pixel (32, 20) must be opaque and the corner transparent.
  EXPECT_EQ(qAlpha(image.pixel(32, 20)), 255);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

}  // namespace
}  // namespace shell
