#include "platform/Support_Color.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::TColor;

// Three different channel values, so that any swap of channels shows.
TEST(SupportColor, RedIsTheLowestByte) {
  const TColor color(0x00FF8040u);
  EXPECT_EQ(color.Red(), 0x40);
  EXPECT_EQ(color.Green(), 0x80);
  EXPECT_EQ(color.Blue(), 0xFF);
  EXPECT_EQ(TColor(0x40, 0x80, 0xFF), color);
  EXPECT_EQ(color.ToQColor(), QColor(0x40, 0x80, 0xFF));
  EXPECT_EQ(color.ToQRgb(), 0xFF4080FFu);
  EXPECT_EQ(TColor::FromQColor(QColor(0x40, 0x80, 0xFF)).Value(), 0x00FF8040u);
}

TEST(SupportColor, AlphaAndOtherColourModelsDoNotReachTheTopByte) {
  EXPECT_EQ(TColor::FromQColor(QColor(0x40, 0x80, 0xFF, 0x10)).Value(), 0x00FF8040u);
  EXPECT_EQ(TColor::FromQColor(QColor::fromHsv(0, 255, 255, 0x10)).Value(), 0x000000FFu);
}

// A system colour reference must be written back exactly as it was read.
TEST(SupportColor, SystemColourReferenceIsKeptWhole) {
  const std::int32_t stored = static_cast<std::int32_t>(0xFF00000Fu);
  const TColor color = TColor::FromInt32(stored);
  EXPECT_EQ(color.ToInt32(), stored);
  EXPECT_EQ(color.Value(), 0xFF00000Fu);
  EXPECT_EQ(color.Red(), 0x0F);
  EXPECT_EQ(color.Green(), 0);
  EXPECT_EQ(color.Blue(), 0);
  EXPECT_EQ(color.ToQColor(), QColor(0x0F, 0, 0));
  EXPECT_NE(color, TColor(0x0F, 0, 0));
}

TEST(SupportColor, SystemColoursShowThroughThePaletteOthersByTheirChannels) {
  QPalette palette;
  palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  palette.setColor(QPalette::Text, QColor(10, 20, 30));
  palette.setColor(QPalette::Window, QColor(40, 50, 60));
  const struct {
    std::uint32_t stored;
    QColor shown;
  } cases[] = {
      {0xFF000018, QColor(255, 255, 225)},  // a new project's page: never its low bytes
      {0xFF000008, QColor(10, 20, 30)},
      {0xFF0000FE, QColor(40, 50, 60)},  // a number this desktop has no colour for
      {0x000000FF, QColor(255, 0, 0)},
      {0x00FF0000, QColor(0, 0, 255)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ResolveColor(TColor(c.stored), palette), c.shown) << std::hex << c.stored;
  }
}

}  // namespace
