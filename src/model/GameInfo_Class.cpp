/*
 * Reads and writes the game information section and turns its options into the window a game
 * opens. ReadSection checks the version first, then reads into a freshly constructed object that
 * replaces this one only on success. Version 800 keeps the body in a compressed sub-stream, while
 * 430 and 600 keep it inline. WriteSection always writes the version-800 form through WriteBody.
 * HelpWindow copies the options and works out the window's bounds, centring it on the screen along
 * any axis whose position is -1.
 */
#include "model/GameInfo_Class.h"

#include "model/Support_Stream.h"

#include <algorithm>

namespace model {

namespace {

constexpr std::int32_t kVersion = 800;
// The first with the window options.
constexpr std::int32_t kOptionsVersion = 600;
constexpr std::int32_t kFirstVersion = 430;

}  // namespace

void CGameInformation::Clear() {
  rtf.clear();
  backgroundColor = kTooltipColor;
  inGameWindow = true;
  caption = QStringLiteral("Game Information");
  left = -1;
  top = -1;
  width = 600;
  height = 400;
  showBorder = true;
  sizeable = true;
  stayOnTop = false;
  pauseGame = true;
}

// Versions below 600 store only the colour and the in-game flag, so the caption, bounds and window
// flags keep the values Clear gave the fresh object.
void CGameInformation::ReadBody(CStream& str, std::int32_t version, bool exemode) {
  backgroundColor = platform::TColor::FromInt32(str.ReadInteger());
  inGameWindow = str.ReadBoolean();
  if (version >= kOptionsVersion) {
    caption = str.ReadString();
    left = str.ReadInteger();
    top = str.ReadInteger();
    width = str.ReadInteger();
    height = str.ReadInteger();
    showBorder = str.ReadBoolean();
    sizeable = str.ReadBoolean();
    stayOnTop = str.ReadBoolean();
    pauseGame = str.ReadBoolean();
  }
  // The time is stored only from version 800 on, and never in executable form. A version-600
  // section or an executable read takes the current time instead.
  m_time = version >= kVersion && !exemode ? str.ReadReal() : platform::Now();
  const CStream text = str.ReadStream();
  rtf = QByteArray(reinterpret_cast<const char*>(text.Data()), static_cast<qsizetype>(text.Size()));
}

void CGameInformation::WriteBody(CStream& str, bool exemode) const {
  str.WriteInteger(backgroundColor.ToInt32());
  str.WriteBoolean(inGameWindow);
  str.WriteString(caption);
  str.WriteInteger(left);
  str.WriteInteger(top);
  str.WriteInteger(width);
  str.WriteInteger(height);
  str.WriteBoolean(showBorder);
  str.WriteBoolean(sizeable);
  str.WriteBoolean(stayOnTop);
  str.WriteBoolean(pauseGame);
  if (!exemode) {
    str.WriteReal(m_time);
  }
  str.WriteStream(CStream(rtf.constData(), static_cast<std::size_t>(rtf.size())));
}

bool CGameInformation::ReadSection(CStream& str, bool exemode) {
  const std::int32_t version = str.ReadInteger();
  if (version != kVersion && version != kOptionsVersion && version != kFirstVersion) {
    return false;
  }
  // Reading into a new object, rather than into this one, makes fields that an older version lacks
  // take a new project's values instead of keeping the old ones.
  CGameInformation loaded;
  if (version == kVersion) {
    CStream body = str.ReadStreamC();
    loaded.ReadBody(body, version, exemode);
  } else {
    // The flag passed makes no difference here, because ReadBody reads a time only for version
    // 800.
    loaded.ReadBody(str, version, false);
  }
  *this = std::move(loaded);
  return true;
}

void CGameInformation::WriteSection(CStream& str, bool exemode) const {
  str.WriteInteger(kVersion);
  CStream body;
  WriteBody(body, exemode);
  str.WriteStreamC(std::move(body));
}

RHelpWindow HelpWindow(const CGameInformation& info, const QSize& screen) {
  RHelpWindow window;
  window.inGameWindow = info.inGameWindow;
  window.caption = info.caption;
  // A width or height below 1 becomes 1. For example, width 0 on an 800-wide screen gives width 1
  // and a centred left of (800 - 1) / 2 = 399.
  const int width = std::max(info.width, 1);
  const int height = std::max(info.height, 1);
  // With a 1920-wide screen and width 600, a left of -1 becomes (1920 - 600) / 2 = 660.
  const int left = info.left == -1 ? (screen.width() - width) / 2 : info.left;
  const int top = info.top == -1 ? (screen.height() - height) / 2 : info.top;
  window.bounds = QRect(left, top, width, height);
  window.border = info.showBorder;
  window.sizeable = info.sizeable;
  window.stayOnTop = info.stayOnTop;
  window.pauseGame = info.pauseGame;
  return window;
}

}  // namespace model
