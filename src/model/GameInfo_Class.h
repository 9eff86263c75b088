#pragma once

#include "model/Support_Section.h"
#include "platform/Support_Color.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

namespace model {

class CStream;

// The game information: a rich-text page shown by the game, with the options of the window that
// shows it. Keeps the section's changed flag and last-changed time.
class CGameInformation : public CSectionState {
 public:
  // The system colour of tooltip backgrounds, by reference, as a new project has it.
  static constexpr platform::TColor kTooltipColor = platform::TColor::FromInt32(-16777192);

  CGameInformation() { Clear(); }

  // The page as the rich-text control stores it: RTF bytes, kept as they are.
  QByteArray rtf;
  platform::TColor backgroundColor;
  // Shown inside the game window rather than in a window of its own; the options below apply
  // only to the separate window.
  bool inGameWindow;
  QString caption;
  std::int32_t left;
  std::int32_t top;
  std::int32_t width;
  std::int32_t height;
  bool showBorder;
  bool sizeable;
  bool stayOnTop;
  bool pauseGame;

  // Back to a new project's page and options; the changed flag and time are left alone.
  void Clear();

  // The section: version 800 holds the body in one compressed sub-stream, 430 and 600 inline
  // with fewer fields (what they lack keeps a new project's value, the time becomes now). Fails
  // on any other version, leaving everything as it was; on success the changed flag is cleared.
  bool ReadSection(CStream& str, bool exemode = false);
  // Always version 800; the time is left out in executable form.
  void WriteSection(CStream& str, bool exemode) const;

 private:
  void ReadBody(CStream& str, std::int32_t version, bool exemode);
  void WriteBody(CStream& str, bool exemode) const;
};

// The window a game opens for its page: inside the game window, or one of its own with the
// caption, bounds and behaviour of the options. A left or top of -1 centres the window on the
// screen along that axis.
struct RHelpWindow {
  bool inGameWindow = true;
  QString caption;
  QRect bounds;
  bool border = true;
  bool sizeable = true;
  bool stayOnTop = false;
  bool pauseGame = true;
};
RHelpWindow HelpWindow(const CGameInformation& info, const QSize& screen);

}  // namespace model
