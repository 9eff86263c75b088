#pragma once

#include "platform/Support_DateTime.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace model {
class CStream;
}

namespace behaviour {

// Action kinds the environment gives a meaning to; any other value travels to the game as it is.
enum TActionKind : std::int32_t {
  kActionNormal = 0,
  kActionBeginBlock = 1,
  kActionEndBlock = 2,
  kActionIndentNext = 3,
  kActionIndentNextToo = 5,
  kActionCode = 7,
  kActionGap = 8,
  kActionInvisible = 9,
  kActionLabel = 10,
};

// Argument kinds: how a stored argument text is edited and shown.
enum TArgumentKind : std::int32_t {
  kArgExpression = 0,
  kArgString = 1,
  kArgBoth = 2,
  kArgBoolean = 3,
  kArgMenu = 4,
  kArgSprite = 5,
  kArgSound = 6,
  kArgBackground = 7,
  kArgPath = 8,
  kArgScript = 9,
  kArgObject = 10,
  kArgRoom = 11,
  kArgFont = 12,
  kArgColor = 13,
  kArgTimeLine = 14,
  kArgFontString = 15,
};

inline constexpr std::int32_t kMaxArguments = 8;
// Library and definition records this program reads.
inline constexpr std::int32_t kOldestLibraryVersion = 500;
inline constexpr std::int32_t kNewestLibraryVersion = 520;

// The argument count as a slot count: stored counts are clamped wherever they are used, so a
// library announcing more than the slots cannot make anyone read past them.
inline std::int32_t ArgumentSlots(std::int32_t count) {
  return count < 0 ? 0 : count > kMaxArguments ? kMaxArguments : count;
}

// One action of a library, as its author described it.
class CActionDefinition {
 public:
  explicit CActionDefinition(std::int32_t theid = 0);

  QString s_name;
  std::int32_t s_id = 0;
  // The picture of the palette button: the file's image with its bottom-left colour keyed out,
  // at the palette's 24 x 24. Null for gaps, invisible entries and labels.
  QImage s_image;
  bool s_hidden = false;
  bool s_advanced = false;
  QString s_shortdesc;
  QString s_listtext;
  QString s_hinttext;
  std::int32_t s_kind = kActionNormal;
  std::int32_t s_interface = 0;
  bool s_question = false;
  bool s_applyto = true;
  bool s_relative = true;
  std::int32_t s_argumentcount = 0;
  std::array<QString, kMaxArguments> s_arg_name;
  std::array<std::int32_t, kMaxArguments> s_arg_kind{};
  std::array<QString, kMaxArguments> s_arg_default;
  std::array<QString, kMaxArguments> s_arg_menu;
  std::int32_t s_exetype = 0;
  QString s_functionname;
  QString s_codestring;

  void Clear();
  // One definition record. False on a record version outside 500..520 or more argument records
  // than slots; a StreamError passes through when the data end early.
  bool LoadFromStream(model::CStream& str);

  // The slot's value; the slot count's defaults outside 0..7.
  QString GetArgName(std::int32_t ind) const;
  std::int32_t GetArgKind(std::int32_t ind) const;
  QString GetArgDefault(std::int32_t ind) const;
  QString GetArgMenu(std::int32_t ind) const;
  std::int32_t ArgumentCount() const { return ArgumentSlots(s_argumentcount); }
  // Whether the palette shows a button for it.
  bool HasImage() const;
};

// One ".lib" file: a palette tab of actions and the initialisation code every game gets.
class CActionLibrary {
 public:
  CActionLibrary();

  QString s_caption;
  std::int32_t s_id = 0;
  QString s_author;
  std::int32_t s_version = 100;
  platform::TDateTime s_lastchanged = 0;
  QString s_information;
  QString s_initcode;
  bool s_advanced = false;
  std::int32_t s_maxid = 0;
  std::vector<CActionDefinition> s_actions;

  std::int32_t Count() const { return static_cast<std::int32_t>(s_actions.size()); }

  void Clear();
  // The whole library or false: a wrong header or definition version, or data that end early.
  bool LoadFromStream(model::CStream& str);
  // False when the file is missing, unreadable or not a library.
  bool LoadFromFile(const QString& fname);
};

// Where libraries are looked for: the program's own folders and the user's. An empty user folder
// is not searched.
struct TLibraryFolders {
  QString programLib;
  QString programExtensions;
  QString userLib;
  QString userExtensions;
};

// The loaded libraries in load order: first those of the library folders, then those of the
// project's extension packages. Actions refer to definitions by (library id, action id) and
// look them up each time, so a reload never leaves anything pointing at a freed definition.
class CLibraryTable {
 public:
  static constexpr std::int32_t kMaxLibraries = 100;

  // Every "*.lib" of the library folders (names matched without regard to case), in the order
  // of their full paths compared without case, then with it. Messages through platform::Ui.
  void LoadActionLibraries(const TLibraryFolders& folders);
  // Replaces the libraries after the start-up ones by those named, each taken from the last
  // folder that holds a loadable copy.
  void ReloadExtensionLibraries(const TLibraryFolders& folders, QStringList names);

  std::int32_t LibraryCount() const { return static_cast<std::int32_t>(m_libraries.size()); }
  std::int32_t BaseLibraryCount() const { return m_baseCount; }
  // None outside 0..count - 1.
  const CActionLibrary* GetLibrary(std::int32_t index) const;
  // The first definition with `actid` in the first library with `libid` that has one.
  const CActionDefinition* FindActionDefinition(std::int32_t libid, std::int32_t actid) const;
  // Each library's initialisation code, in table order.
  QStringList InitCodes() const;

 private:
  std::vector<std::unique_ptr<CActionLibrary>> m_libraries;
  std::int32_t m_baseCount = 0;
};

// The process-wide table the editors and the game writer use.
CLibraryTable& ActionLibraries();

// Tells every palette that the loaded libraries changed: their buttons refer to definitions of
// the old table and must be laid out again.
class CLibraryNotifier : public QObject {
  Q_OBJECT

 signals:
  void Reloaded();
};

CLibraryNotifier& LibraryNotifier();
// Whoever reloads the library table calls this afterwards, on the main thread.
void LibrariesReloaded();

// Full paths of the "*.lib" files of `folder`, the extension matched without regard to case.
QStringList LibraryFilesIn(const QString& folder);
// Paths ordered without regard to case; paths equal that way keep a fixed, case-sensitive order.
void SortPathsIgnoringCase(QStringList& paths);

// ---- The palette ----

inline constexpr std::int32_t kPaletteColumns = 3;
inline constexpr std::int32_t kPaletteCell = 32;
inline constexpr std::int32_t kPaletteButton = 25;
inline constexpr std::int32_t kPaletteLineWidth = 88;

// One thing on a palette tab. A button carries the pair that names its action; the pair is never
// packed into one number, so no action id can be mistaken for another library's.
struct TPaletteItem {
  enum class Kind { Button, Label };
  Kind kind = Kind::Button;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t libid = 0;
  std::int32_t actid = 0;
  // The button's hint, or the label's caption with its surrounding spaces.
  QString text;
  const QImage* image = nullptr;
  // A button's side, or the length of a label's line.
  std::int32_t width = 0;
  // For a label: where its line goes across the tab.
  std::int32_t lineY = 0;
};

struct TPaletteTab {
  QString caption;
  std::vector<TPaletteItem> items;
};

// The palette tabs of the table's libraries, laid out on the three-column grid; libraries and
// actions marked advanced only in advanced mode, hidden actions never.
std::vector<TPaletteTab> ActionPaletteLayout(const CLibraryTable& table, bool advancedMode);

}  // namespace behaviour
