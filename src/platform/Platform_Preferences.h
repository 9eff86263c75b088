#pragma once

#include "platform/Support_Color.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace platform {

constexpr int kRecentCount = 8;
constexpr int kHistoryCount = 17;
constexpr int kCodeColorCount = 12;

// The user's preferences as every part of the program reads them. The members carry the names
// of the stored values; an array member `Recent` is stored as Recent0, Recent1, ... The member
// defaults are the defaults of a first start, except those that depend on the machine: `Id`
// (drawn), the folders (under the program's folder) and the main window's bounds (from the
// screen), which ReadPreferences fills in when their values are missing.
struct Preferences {
  std::int32_t Id = 0;
  std::array<QString, kRecentCount> Recent;
  bool ShowRecent = true;
  bool LoadLast = false;
  bool Backup = true;
  std::int32_t MaxBackup = 1;
  // Seconds between the recovery copies of a game with unsaved changes; 0 writes none.
  std::int32_t RecoveryInterval = 60;
  bool ShowProgress = true;
  bool RemoveTemp = true;
  bool HideWait = true;
  bool Warning = false;
  bool ActionHints = true;
  bool RemoveOutside = true;
  bool RememberRoomSettings = false;
  bool RoomGridOnOffDefault = true;
  bool FillRoomWithBackground = true;
  TColor RoomBackgroundFullColourDefault;
  bool SpriteOrigin = true;
  QString SoundDir;
  QString SpriteDir;
  QString BackgroundDir;
  QString GameDir;
  QString ScriptDir;
  QString TileDir;
  QString StripDir;
  std::int32_t FormLeft = 0;
  std::int32_t FormWidth = 0;
  std::int32_t FormTop = 0;
  std::int32_t FormHeight = 0;
  bool FormMaximized = true;
  bool ColorCode = true;
  bool ShowLineNumbers = true;
  bool ShowMatching = true;
  bool Snippets = true;
  bool CheckCode = true;
  // Indexed by colour class: 0..8 the classes of characters, then background, current line
  // and selection.
  std::array<TColor, kCodeColorCount> CodeColor = DefaultCodeColors();
  QString FontName = QStringLiteral("Courier New");
  std::int32_t FontSize = 10;
  bool GroupUndo = true;
  bool AutomaticIndent = true;
  bool SmartTabs = false;
  bool CursorLine = false;
  std::int32_t MaxUndo = 1000;
  std::int32_t IndentValue = 4;
  bool CodeEditorInternal = true;
  bool CodeEditorBOLD = false;
  QString CodeEditor;
  bool AutoCompletion = true;
  std::int32_t ComplDelay = 750;
  std::int32_t DefaultObjectTab = 1;
  std::int32_t ComplWidth = 410;
  std::int32_t ComplHeight = 110;
  std::int32_t ScriptWidth = 650;
  std::int32_t ScriptHeight = 430;
  bool ArgumentHelp = true;
  std::array<QString, kHistoryCount> FindStr;
  std::array<QString, kHistoryCount> ReplStr;
  bool FindCase = true;
  bool FindWhole = false;
  bool ShowFind = true;
  bool ImageEditorInternal = true;
  QString ImageEditor;
  QString WaveEditor;
  QString MidiEditor;
  QString Mp3Editor;
  bool ShowDebugTrace = false;
  bool RoomMinimap = true;
  bool Advanced = true;
  bool NoWebsite = false;
  bool NoNews = false;
  bool NewsBrowser = false;
  std::int32_t NewsDate = 0;
  bool Tutorial = true;
  QString FontText = QStringLiteral("AaBbCcDd");

  static std::array<TColor, kCodeColorCount> DefaultCodeColors();

  // The find and replace histories of every code window, newest first.
  void AddFindString(const QString& text);
  void AddReplaceString(const QString& text);

  // The preferences of the running program.
  static Preferences& Current();

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

// The rule of every newest-first list (recent files, find and replace histories): `text`
// becomes entry 0 and the entry it replaces leaves the list, which is the entry equal to it
// (the last one if several are) or else the oldest. An empty text changes nothing.
void AddMostRecent(std::span<QString> list, const QString& text);

// The program's store: "vorzel/vorzel.ini" in the user's config folder ($XDG_CONFIG_HOME,
// normally ~/.config), independent of the application's name so that every build and the
// installed program share it. QSettings keeps the key path as the first section plus a
// backslash path, so a value appears as
//   [Software]
//   Vorzel\Version%208.2\Preferences\FontSize=10
QString PreferencesFile();
// The size of the primary screen, which the main window's bounds are fitted to. Needs a
// QGuiApplication.
QSize PrimaryScreenSize();

// Replaces `prefs` with the values stored in `fileName`, under "Software/Vorzel/Version
// 8.2/Preferences", or under ".../Version 8/Preferences" when the 8.2 group holds nothing.
// A value that is missing or unreadable (not a number where a number belongs, a list where a
// text belongs) gives its default, and numbers are clamped to the range the program can work
// with. When `Advanced` is missing, the user is asked through the Ui whether to use advanced
// mode. Finally `VorzelRunning` (1) and `Directory` (the program's folder) are written into
// the group that was read.
void ReadPreferences(Preferences& prefs, const QString& fileName, QSize screen);
// Writes every value into the 8.2 group, then `VorzelRunning` as 0.
void WritePreferences(const Preferences& prefs, const QString& fileName);

}  // namespace platform
