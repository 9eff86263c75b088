/*
 * Checks that HelpWindow turns the game-information options into a window. Given left and top
 * place it, -1 centres it on that axis, and caption, border and stay-on-top carry over with
 * sizeable and pause always on.
 */
#include "model/GameInfo_Class.h"

#include <gtest/gtest.h>

namespace model {
namespace {

TEST(HelpWindow, TheOptionsGiveTheWindowAndMinusOneCentres) {
  CGameInformation info;
  info.inGameWindow = false;
  info.caption = QStringLiteral("How to play");
  info.width = 600;
  info.height = 400;
  info.showBorder = false;
  info.stayOnTop = true;
  const QSize screen(1920, 1080);
  // With a 1920 x 1080 screen and a 600 x 400 window, centring gives (1920 - 600) / 2 = 660 across
  // and (1080 - 400) / 2 = 340 down; 0 is an ordinary position.
  const struct {
    std::int32_t left, top;
    QPoint at;
  } cases[] = {
      {-1, -1, {660, 340}},
      {10, -1, {10, 340}},
      {-1, 20, {660, 20}},
      {0, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    info.left = c.left;
    info.top = c.top;
    const RHelpWindow window = HelpWindow(info, screen);
    EXPECT_EQ(window.bounds, QRect(c.at, QSize(600, 400))) << c.left << "," << c.top;
    EXPECT_FALSE(window.inGameWindow);
    EXPECT_EQ(window.caption, QStringLiteral("How to play"));
    EXPECT_FALSE(window.border);
    EXPECT_TRUE(window.sizeable);
    EXPECT_TRUE(window.stayOnTop);
    EXPECT_TRUE(window.pauseGame);
  }
}

}  // namespace
}  // namespace model
