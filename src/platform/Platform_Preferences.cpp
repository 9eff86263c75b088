/*
 * Loads and saves the user's preferences in an INI file through QSettings. VisitValues names every
 * stored value once, and ReadPreferences and WritePreferences hand it a Reader or a Writer, so
 * both walk the same names in the same order. Reading starts from a fresh Preferences whose
 * machine-dependent members (Id, folders, window bounds) are filled first. Each readable stored
 * value then replaces its default, with numbers clamped, and the window is pulled back on screen
 * before the caller's copy is replaced. AddMostRecent keeps the newest-first lists, and Current
 * holds the instance the running program shares.
 */
#include "platform/Platform_Preferences.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Random.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace platform {

namespace {

// ReadPreferences prefers this group, and it is the only one WritePreferences writes.
// kPreviousGroup is only ever read.
const QString kCurrentGroup = QStringLiteral("Software/Vorzel/Version 8.2/Preferences");
const QString kPreviousGroup = QStringLiteral("Software/Vorzel/Version 8/Preferences");

struct RRange {
  // The default range is all of int32, so a number visited without a range is never clamped.
  std::int32_t low = std::numeric_limits<std::int32_t>::min();
  std::int32_t high = std::numeric_limits<std::int32_t>::max();
};

// The range the dialog offers; 0 would reach the code editor as an indent or undo depth of
// nothing and the backup writer as no backups while backups are on.
constexpr RRange kCountRange{1, 999999};
// A window of no size cannot be shown or grabbed again by the user.
constexpr RRange kSizeRange{1, 999999};
constexpr RRange kFontSizeRange{1, 999};
// Up to a day between recovery copies.
constexpr RRange kRecoveryRange{0, 86400};

// ReadPreferences draws a missing Id as kIdBase plus RandomInt(0, kIdSpread - 1). A draw within
// those bounds gives a nine-digit Id from 100000000 to 999999999.
constexpr std::int32_t kIdBase = 100000000;
constexpr std::int32_t kIdSpread = 900000000;

// Every stored value in the order of reading, each with its name and, for numbers, its range.
// Reading and writing both walk this one list, so a value cannot be written under one name and
// read under another.
template <typename P, typename Visit>
void VisitValues(P& p, Visit&& visit) {
  visit(QStringLiteral("Id"), p.Id);
  for (int i = 0; i < kRecentCount; ++i) {
    // With kRecentCount 8 this gives Recent0 through Recent7, each stored as its own key.
    visit(QStringLiteral("Recent%1").arg(i), p.Recent[i]);
  }
  visit(QStringLiteral("ShowRecent"), p.ShowRecent);
  visit(QStringLiteral("LoadLast"), p.LoadLast);
  visit(QStringLiteral("Backup"), p.Backup);
  // Only ranged numbers pass a third argument: Reader clamps with it and Writer ignores it.
  visit(QStringLiteral("MaxBackup"), p.MaxBackup, kCountRange);
  visit(QStringLiteral("RecoveryInterval"), p.RecoveryInterval, kRecoveryRange);
  visit(QStringLiteral("ShowProgress"), p.ShowProgress);
  visit(QStringLiteral("RemoveTemp"), p.RemoveTemp);
  visit(QStringLiteral("HideWait"), p.HideWait);
  visit(QStringLiteral("Warning"), p.Warning);
  visit(QStringLiteral("ActionHints"), p.ActionHints);
  visit(QStringLiteral("RemoveOutside"), p.RemoveOutside);
  visit(QStringLiteral("RememberRoomSettings"), p.RememberRoomSettings);
  visit(QStringLiteral("RoomGridOnOffDefault"), p.RoomGridOnOffDefault);
  visit(QStringLiteral("FillRoomWithBackground"), p.FillRoomWithBackground);
  visit(QStringLiteral("RoomBackgroundFullColourDefault"), p.RoomBackgroundFullColourDefault);
  visit(QStringLiteral("SpriteOrigin"), p.SpriteOrigin);
  visit(QStringLiteral("SoundDir"), p.SoundDir);
  visit(QStringLiteral("SpriteDir"), p.SpriteDir);
  visit(QStringLiteral("BackgroundDir"), p.BackgroundDir);
  visit(QStringLiteral("GameDir"), p.GameDir);
  visit(QStringLiteral("ScriptDir"), p.ScriptDir);
  visit(QStringLiteral("TileDir"), p.TileDir);
  visit(QStringLiteral("StripDir"), p.StripDir);
  visit(QStringLiteral("FormLeft"), p.FormLeft);
  visit(QStringLiteral("FormWidth"), p.FormWidth, kSizeRange);
  visit(QStringLiteral("FormTop"), p.FormTop);
  visit(QStringLiteral("FormHeight"), p.FormHeight, kSizeRange);
  visit(QStringLiteral("FormMaximized"), p.FormMaximized);
  visit(QStringLiteral("ColorCode"), p.ColorCode);
  visit(QStringLiteral("ShowLineNumbers"), p.ShowLineNumbers);
  visit(QStringLiteral("ShowMatching"), p.ShowMatching);
  visit(QStringLiteral("Snippets"), p.Snippets);
  visit(QStringLiteral("CheckCode"), p.CheckCode);
  for (int i = 0; i < kCodeColorCount; ++i) {
    // CodeColor0 through CodeColor11, in the colour-class order given at the member.
    visit(QStringLiteral("CodeColor%1").arg(i), p.CodeColor[i]);
  }
  visit(QStringLiteral("FontName"), p.FontName);
  visit(QStringLiteral("FontSize"), p.FontSize, kFontSizeRange);
  visit(QStringLiteral("GroupUndo"), p.GroupUndo);
  visit(QStringLiteral("AutomaticIndent"), p.AutomaticIndent);
  visit(QStringLiteral("SmartTabs"), p.SmartTabs);
  visit(QStringLiteral("CursorLine"), p.CursorLine);
  visit(QStringLiteral("MaxUndo"), p.MaxUndo, kCountRange);
  visit(QStringLiteral("IndentValue"), p.IndentValue, kCountRange);
  visit(QStringLiteral("CodeEditorInternal"), p.CodeEditorInternal);
  visit(QStringLiteral("CodeEditorBOLD"), p.CodeEditorBOLD);
  visit(QStringLiteral("CodeEditor"), p.CodeEditor);
  visit(QStringLiteral("AutoCompletion"), p.AutoCompletion);
  visit(QStringLiteral("ComplDelay"), p.ComplDelay, kCountRange);
  visit(QStringLiteral("DefaultObjectTab"), p.DefaultObjectTab, kCountRange);
  visit(QStringLiteral("ComplWidth"), p.ComplWidth, kSizeRange);
  visit(QStringLiteral("ComplHeight"), p.ComplHeight, kSizeRange);
  visit(QStringLiteral("ScriptWidth"), p.ScriptWidth, kSizeRange);
  visit(QStringLiteral("ScriptHeight"), p.ScriptHeight, kSizeRange);
  visit(QStringLiteral("ArgumentHelp"), p.ArgumentHelp);
  for (int i = 0; i < kHistoryCount; ++i) {
    visit(QStringLiteral("FindStr%1").arg(i), p.FindStr[i]);
  }
  for (int i = 0; i < kHistoryCount; ++i) {
    visit(QStringLiteral("ReplStr%1").arg(i), p.ReplStr[i]);
  }
  visit(QStringLiteral("FindCase"), p.FindCase);
  visit(QStringLiteral("FindWhole"), p.FindWhole);
  visit(QStringLiteral("ShowFind"), p.ShowFind);
  visit(QStringLiteral("ImageEditorInternal"), p.ImageEditorInternal);
  visit(QStringLiteral("ImageEditor"), p.ImageEditor);
  visit(QStringLiteral("WaveEditor"), p.WaveEditor);
  visit(QStringLiteral("MidiEditor"), p.MidiEditor);
  visit(QStringLiteral("Mp3Editor"), p.Mp3Editor);
  visit(QStringLiteral("ShowDebugTrace"), p.ShowDebugTrace);
  visit(QStringLiteral("RoomMinimap"), p.RoomMinimap);
  visit(QStringLiteral("Advanced"), p.Advanced);
  visit(QStringLiteral("NoWebsite"), p.NoWebsite);
  visit(QStringLiteral("NoNews"), p.NoNews);
  visit(QStringLiteral("NewsBrowser"), p.NewsBrowser);
  visit(QStringLiteral("NewsDate"), p.NewsDate);
  visit(QStringLiteral("Tutorial"), p.Tutorial);
  visit(QStringLiteral("FontText"), p.FontText);
}

// A number is read from its text (a file edited by hand holds texts only) or from the value
// QSettings keeps in memory after writing it in this process. Nothing else is a number.
std::optional<std::int32_t> ReadInteger(const QSettings& settings, const QString& name) {
  const QVariant value = settings.value(name);
  // An unquoted comma in the INI text makes a QStringList, which counts as missing rather than
  // being turned into one number.
  if (!value.isValid() || value.typeId() == QMetaType::QStringList) {
    return std::nullopt;
  }
  bool ok = false;
  // Surrounding spaces are allowed, so " 42 " reads as 42. "4x", an empty value or one beyond int
  // range fails, and the caller keeps the default.
  const int number = value.toString().trimmed().toInt(&ok);
  if (!ok) {
    return std::nullopt;
  }
  return number;
}

// VisitValues calls this with each member in turn. A value that cannot be read leaves the member
// untouched, so the default set before the walk remains.
class Reader {
 public:
  explicit Reader(const QSettings& settings) : m_settings(settings) {}

  void operator()(const QString& name, std::int32_t& value, RRange range = {}) const {
    if (const auto number = ReadInteger(m_settings, name)) {
      // For example, a stored FontSize of 5000 becomes 999 and a MaxBackup of 0 becomes 1.
      value = std::clamp(*number, range.low, range.high);
    }
  }
  void operator()(const QString& name, bool& value) const {
    if (const auto number = ReadInteger(m_settings, name)) {
      // Any non-zero number reads as true, so 2 or -1 also count as on.
      value = *number != 0;
    }
  }
  void operator()(const QString& name, TColor& value) const {
    if (const auto number = ReadInteger(m_settings, name)) {
      // Colours come back from the int32 that Writer stored through ToInt32.
      value = TColor::FromInt32(*number);
    }
  }
  // An INI value with an unquoted comma reads as a list; that is not a text the program wrote.
  void operator()(const QString& name, QString& value) const {
    const QVariant stored = m_settings.value(name);
    // A missing key gives an invalid QVariant, not a string, so the default stays in that case
    // too.
    if (stored.typeId() == QMetaType::QString) {
      value = stored.toString();
    }
  }

 private:
  const QSettings& m_settings;
};

// Booleans and colours are stored as integers, as the other numbers are.
class Writer {
 public:
  explicit Writer(QSettings& settings) : m_settings(settings) {}

  // Numbers are written as held. The range is unused, so nothing is clamped on the way out.
  void operator()(const QString& name, std::int32_t value, RRange = {}) const {
    m_settings.setValue(name, value);
  }
  void operator()(const QString& name, bool value) const {
    m_settings.setValue(name, value ? 1 : 0);
  }
  void operator()(const QString& name, TColor value) const {
    m_settings.setValue(name, value.ToInt32());
  }
  void operator()(const QString& name, const QString& value) const {
    m_settings.setValue(name, value);
  }

 private:
  QSettings& m_settings;
};

bool GroupHoldsValues(QSettings& settings, const QString& group) {
  settings.beginGroup(group);
  // allKeys inside the group also counts keys of its subgroups. The group is closed again so the
  // caller continues from the root.
  const bool holds = !settings.allKeys().isEmpty();
  settings.endGroup();
  return holds;
}

bool AskAdvancedMode() {
  // Asked through whatever Ui is current. Under a ConsoleUi built with its default, the answer is
  // No, and simple mode is chosen.
  return Ui::Current().AskYesNo(QStringLiteral(
      "Vorzel can run in simple mode or advanced mode. If you are an inexperienced user you "
      "better use simple mode.  The mode can be changed later in the File menu.\n\n"
      "Do you want to enable Advanced mode?"));
}

void SetDefaultGeometry(Preferences& prefs, QSize screen) {
  // On a 1920x1080 screen this gives 1000x800 at (460, 140); on 1024x768 it gives 964x708 at (30,
  // 30). Stored bounds read afterwards replace these.
  prefs.FormWidth = std::min(screen.width() - 60, 1000);
  prefs.FormHeight = std::min(screen.height() - 60, 800);
  prefs.FormLeft = (screen.width() - prefs.FormWidth) / 2;
  prefs.FormTop = (screen.height() - prefs.FormHeight) / 2;
}

// A window placed off the screen (a stored position from a larger monitor) is brought back so
// that at least its top-left corner can be grabbed.
void KeepOnScreen(Preferences& prefs, QSize screen) {
  if (prefs.FormMaximized) {
    return;
  }
  // A negative position or one beyond the screen's edge is reset to 0 before the margin below is
  // applied.
  if (prefs.FormLeft < 0 || prefs.FormLeft > screen.width()) {
    prefs.FormLeft = 0;
  }
  if (prefs.FormTop < 0 || prefs.FormTop > screen.height()) {
    prefs.FormTop = 0;
  }
  // This keeps the corner at least 200 pixels from the right and bottom edges. On a 1024-wide
  // screen, a left of 900 becomes 824.
  prefs.FormLeft = std::min(prefs.FormLeft, screen.width() - 200);
  prefs.FormTop = std::min(prefs.FormTop, screen.height() - 200);
}

}  // namespace

// Twelve entries, in the order of the CodeColor indexes.
std::array<TColor, kCodeColorCount> Preferences::DefaultCodeColors() {
  return {TColor(0, 0, 0),     TColor(0, 0, 128),     TColor(0, 0, 255),     TColor(0, 128, 0),
          TColor(128, 0, 0),   TColor(128, 0, 0),     TColor(128, 0, 0),     TColor(128, 0, 128),
          TColor(128, 128, 0), TColor(255, 255, 255), TColor(250, 250, 224), TColor(80, 104, 160)};
}

void Preferences::AddFindString(const QString& text) {
  AddMostRecent(FindStr, text);
}

void Preferences::AddReplaceString(const QString& text) {
  AddMostRecent(ReplStr, text);
}

Preferences& Preferences::Current() {
  static Preferences preferences;
  return preferences;
}

void AddMostRecent(std::span<QString> list, const QString& text) {
  if (text.isEmpty() || list.empty()) {
    return;
  }
  // Searching from the back finds the last equal entry when there are duplicates.
  const auto equal = std::find(list.rbegin(), list.rend(), text);
  // equal.base() points one past the found entry, so prev gives the entry itself. Without a match,
  // the oldest entry at the end leaves.
  auto leaving = equal == list.rend() ? list.end() - 1 : std::prev(equal.base());
  // Shifts every entry before the leaving one down by one slot, overwriting it. [a,b,c,d] with c
  // gives [a,a,b,d], then the front is set to give [c,a,b,d]. With e, the result is [e,a,b,c].
  // With a, which is already first, nothing moves.
  std::move_backward(list.begin(), leaving, leaving + 1);
  list.front() = text;
}

QString PreferencesFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/vorzel/vorzel.ini");
}

QSize PrimaryScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With every screen disconnected there is none; a common size keeps the defaults positive.
  return screen != nullptr ? screen->size() : QSize(1024, 768);
}

void ReadPreferences(Preferences& prefs, const QString& fileName, QSize screen) {
  QSettings settings(fileName, QSettings::IniFormat);
  // The 8.2 group is read when it has any key, or when the old group has none either. Only an
  // empty 8.2 group beside a filled Version 8 group reads the old one.
  const QString group =
      GroupHoldsValues(settings, kCurrentGroup) || !GroupHoldsValues(settings, kPreviousGroup)
          ? kCurrentGroup
          : kPreviousGroup;
  settings.beginGroup(group);

  // Values go into a fresh Preferences that is assigned to prefs only at the end. Members that are
  // not stored therefore take the struct defaults, not what prefs held before.
  Preferences read;
  // When a readable Id is stored, nothing is drawn here and VisitValues sets it.
  if (!ReadInteger(settings, QStringLiteral("Id"))) {
    read.Id = kIdBase + RandomInt(0, kIdSpread - 1);
  }
  // contains is used, not ReadInteger, so a present but unreadable Advanced asks nothing and keeps
  // the default true.
  if (!settings.contains(QStringLiteral("Advanced"))) {
    read.Advanced = AskAdvancedMode();
  }
  const QString folder = ProgramFolder();
  // ProgramFolder ends in '/', so these become, for example, /usr/share/vorzel/Sounds.
  read.SoundDir = folder + QStringLiteral("Sounds");
  read.SpriteDir = folder + QStringLiteral("Sprites");
  read.BackgroundDir = folder + QStringLiteral("Backgrounds");
  read.GameDir = folder + QStringLiteral("Examples");
  read.ScriptDir = folder + QStringLiteral("Scripts");
  read.TileDir = folder + QStringLiteral("Tiles");
  read.StripDir = folder + QStringLiteral("Strips");
  // Set before VisitValues so that stored bounds win, and only missing ones keep these
  // screen-based defaults.
  SetDefaultGeometry(read, screen);

  VisitValues(read, Reader(settings));
  // Runs after reading, so a position stored on a larger screen is corrected too.
  KeepOnScreen(read, screen);
  prefs = read;

  // Stays 1 in the file until WritePreferences stores 0 in the 8.2 group.
  settings.setValue(QStringLiteral("VorzelRunning"), 1);
  settings.setValue(QStringLiteral("Directory"), folder);
}

void WritePreferences(const Preferences& prefs, const QString& fileName) {
  // QSettings writes its changes to the file at the latest when this object is destroyed at the
  // end of the function.
  QSettings settings(fileName, QSettings::IniFormat);
  settings.beginGroup(kCurrentGroup);
  // Every value is written into the 8.2 group, including ones first read from the Version 8 group.
  VisitValues(prefs, Writer(settings));
  settings.setValue(QStringLiteral("VorzelRunning"), 0);
}

}  // namespace platform
