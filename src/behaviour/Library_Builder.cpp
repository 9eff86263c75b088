/*
 * Turns line-based action library sources into CActionLibrary values and writes them as binary
 * ".lib" files. BuildActionLibraries reads each source and hands it to ParseLibrarySource, which
 * runs a one-shot CSourceParser over it. The parser treats lines as a key and a value: library
 * fields come until the first "action", "gap" or "label" line, and after that fields belong to the
 * newest action, with "default" and "menu" lines going to its latest "arg". Every problem is
 * appended to a shared list as "path:line: message", and a library comes back only when its own
 * parse added none. No file is written unless every source parsed cleanly.
 */
#include "behaviour/Library_Builder.h"

#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "platform/Support_DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <map>
#include <vector>

namespace behaviour {

namespace {

// Each library and each action is stamped with this one version, so WriteActionLibrary only
// produces the newest layout.
constexpr std::int32_t kWrittenVersion = kNewestLibraryVersion;
// Icons must be exactly this square; the blank bitmap written for entries without a picture has
// the same side.
constexpr int kIconSide = 32;
// FinishAction rejects a menu with more '|'-separated items than this, so 65 items fail.
constexpr std::int32_t kMaxMenuItems = 64;
// The argument editor has this many rows.
constexpr std::int32_t kEditorRows = 6;
// The interface whose argument count is limited to kEditorRows in FinishAction.
constexpr std::int32_t kInterfaceEditor = 0;
// Set by a "function" line; kExeCode is set by a "code" line, and FinishAction refuses an action
// that has both.
constexpr std::int32_t kExeFunction = 1;
constexpr std::int32_t kExeCode = 2;

// Names a source may use instead of the numbers. Kinds 3 to 6 mean nothing to the environment
// beyond indenting; the game handles them as their names say.
const std::map<QString, std::int32_t> kActionKinds = {
    {QStringLiteral("normal"), kActionNormal},
    {QStringLiteral("begin"), kActionBeginBlock},
    {QStringLiteral("end"), kActionEndBlock},
    {QStringLiteral("else"), kActionIndentNext},
    {QStringLiteral("exit"), 4},
    {QStringLiteral("repeat"), kActionIndentNextToo},
    {QStringLiteral("variable"), 6},
    {QStringLiteral("code"), kActionCode},
    {QStringLiteral("gap"), kActionGap},
    {QStringLiteral("invisible"), kActionInvisible},
    {QStringLiteral("label"), kActionLabel}};
// Named also accepts a plain number, so an interface missing from this map, such as "3", is still
// taken as given.
const std::map<QString, std::int32_t> kInterfaces = {{QStringLiteral("editor"), kInterfaceEditor},
                                                     {QStringLiteral("none"), 1},
                                                     {QStringLiteral("arrows"), 2},
                                                     {QStringLiteral("code"), 5},
                                                     {QStringLiteral("text"), 6}};
// Because Named lets any number through, ArgumentField checks the kind's range again after this
// lookup.
const std::map<QString, std::int32_t> kArgumentKinds = {
    {QStringLiteral("expression"), kArgExpression},
    {QStringLiteral("string"), kArgString},
    {QStringLiteral("both"), kArgBoth},
    {QStringLiteral("boolean"), kArgBoolean},
    {QStringLiteral("menu"), kArgMenu},
    {QStringLiteral("sprite"), kArgSprite},
    {QStringLiteral("sound"), kArgSound},
    {QStringLiteral("background"), kArgBackground},
    {QStringLiteral("path"), kArgPath},
    {QStringLiteral("script"), kArgScript},
    {QStringLiteral("object"), kArgObject},
    {QStringLiteral("room"), kArgRoom},
    {QStringLiteral("font"), kArgFont},
    {QStringLiteral("color"), kArgColor},
    {QStringLiteral("timeline"), kArgTimeLine},
    {QStringLiteral("fontstring"), kArgFontString}};

// The first word of a line and the rest, trimmed.
std::pair<QString, QString> SplitFirstWord(const QString& line) {
  // Any whitespace, tabs included, ends the first word; the expression is built once and shared by
  // all calls.
  static const QRegularExpression blank(QStringLiteral("\\s"));
  // For "arg menu Pick" this gives "arg" and "menu Pick"; a line with no blank, such as "gap",
  // gives an empty rest.
  const qsizetype at = line.indexOf(blank);
  if (at < 0) {
    return {line, QString()};
  }
  return {line.left(at), line.mid(at + 1).trimmed()};
}

// Used only to set values and keys apart in error messages.
QString Quoted(const QString& text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// What the parser remembers of the action being read, beyond the definition itself.
struct TActionState {
  // Line numbers start at 1, so 0 in imageLine, functionLine and codeLine means the field was not
  // given.
  int line = 0;
  QSet<QString> fields;
  int imageLine = 0;
  int functionLine = 0;
  int codeLine = 0;
  // argLines and argFields run in step with the action's argument slots: entry i belongs to slot
  // i.
  std::vector<int> argLines;
  std::vector<QSet<QString>> argFields;
};

// Single use: Parse moves its library out, so each source gets a new parser.
class CSourceParser {
 public:
  // Icons are looked up in an "icons" folder next to the source file.
  CSourceParser(const QString& path, const TFunctionArgCount& functions,
                QHash<std::int32_t, QString>& libraryIds, QStringList& errors)
      : m_path(path),
        m_icons(QFileInfo(path).absoluteDir().filePath(QStringLiteral("icons"))),
        m_functions(functions),
        m_libraryIds(libraryIds),
        m_errors(errors) {}

  std::optional<CActionLibrary> Parse(const QString& text);

 private:
  // Errors use the form "path:line: message".
  void Error(int line, const QString& message) {
    m_errors.append(QStringLiteral("%1:%2: %3").arg(m_path, QString::number(line), message));
  }
  // A text value: "\n" is a line break (CR LF), "\s" a blank (values are trimmed, so a blank
  // at either end needs it), "\t" a tab and "\\" a backslash.
  std::optional<QString> Text(const QString& value);
  std::optional<std::int32_t> Integer(const QString& value);
  std::optional<bool> Boolean(const QString& value);
  std::optional<std::int32_t> Named(const std::map<QString, std::int32_t>& names,
                                    const QString& what, const QString& value);

  void HeaderField(const QString& key, const QString& value);
  void ActionField(const QString& key, const QString& value);
  void ArgumentField(const QString& key, const QString& value);
  void StartAction(const QString& key, const QString& value);
  void FinishHeader();
  void FinishAction();
  void LoadIcon(const QString& name);

  // Valid only once StartAction has added an action; Parse routes action and argument fields here
  // only after that.
  CActionDefinition& Current() { return m_library.s_actions.back(); }

  QString m_path;
  QString m_icons;
  // Gives the argument count a built-in function wants: nullopt for an unknown name, a negative
  // count for any.
  const TFunctionArgCount& m_functions;
  // Shared by all sources of one build, so two files claiming the same library id are caught.
  QHash<std::int32_t, QString>& m_libraryIds;
  QStringList& m_errors;
  // The error count when Parse began; errors from earlier sources in the shared list do not fail
  // this one.
  qsizetype m_errorCount = 0;

  CActionLibrary m_library;
  int m_line = 0;
  QSet<QString> m_headerFields;
  // Set only when a "maxid" value parsed, so Parse knows whether to derive maxid or check it.
  std::optional<int> m_maxidLine;
  bool m_inActions = false;
  TActionState m_action;
  // Action id to the line it was declared on; ordered, so its last key is the highest id.
  std::map<std::int32_t, int> m_actionLines;
};

// Works left to right, consuming an escape letter with its backslash: "a\sb" gives "a b". A lone
// backslash at the very end is reported as an unknown escape.
std::optional<QString> CSourceParser::Text(const QString& value) {
  QString text;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != QLatin1Char('\\')) {
      text.append(value[i]);
      continue;
    }
    const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
    if (next == QLatin1Char('n')) {
      text.append(QLatin1String("\r\n"));
    } else if (next == QLatin1Char('s')) {
      text.append(QLatin1Char(' '));
    } else if (next == QLatin1Char('t')) {
      text.append(QLatin1Char('\t'));
    } else if (next == QLatin1Char('\\')) {
      text.append(QLatin1Char('\\'));
    } else {
      Error(m_line, QStringLiteral("unknown escape %1; use \\n, \\s, \\t or \\\\")
                        .arg(Quoted(QLatin1Char('\\') + next)));
      return std::nullopt;
    }
    // Skips the escape letter already handled.
    ++i;
  }
  return text;
}

// Base 10 only, so "0x10" is refused, as is a value too large for the int range.
std::optional<std::int32_t> CSourceParser::Integer(const QString& value) {
  bool ok = false;
  const std::int32_t number = value.toInt(&ok, 10);
  if (!ok) {
    Error(m_line, QStringLiteral("%1 is not a whole number").arg(Quoted(value)));
    return std::nullopt;
  }
  return number;
}

// Only the exact lowercase words count; "Yes" is an error.
std::optional<bool> CSourceParser::Boolean(const QString& value) {
  if (value == QLatin1String("yes")) {
    return true;
  }
  if (value == QLatin1String("no")) {
    return false;
  }
  Error(m_line, QStringLiteral("%1 is neither yes nor no").arg(Quoted(value)));
  return std::nullopt;
}

// A name is tried first and only then a number; numbers are not range-checked here.
std::optional<std::int32_t> CSourceParser::Named(const std::map<QString, std::int32_t>& names,
                                                 const QString& what, const QString& value) {
  const auto found = names.find(value);
  if (found != names.end()) {
    return found->second;
  }
  bool ok = false;
  const std::int32_t number = value.toInt(&ok, 10);
  if (!ok) {
    Error(m_line, QStringLiteral("unknown %1 %2").arg(what, Quoted(value)));
    return std::nullopt;
  }
  return number;
}

// Parse has already recorded the key before this runs, so a malformed value still counts as given
// for FinishHeader, its error having been reported already.
void CSourceParser::HeaderField(const QString& key, const QString& value) {
  if (key == QLatin1String("caption")) {
    if (const auto text = Text(value)) {
      m_library.s_caption = *text;
    }
  } else if (key == QLatin1String("id")) {
    const auto id = Integer(value);
    if (!id) {
      return;
    }
    // The id is stored even when it is then reported out of range or taken; the error alone fails
    // the parse.
    m_library.s_id = *id;
    if (*id < kFirstStandardLibraryId || *id > kLastStandardLibraryId) {
      Error(m_line, QStringLiteral("library id %1 is outside %2..%3")
                        .arg(*id)
                        .arg(kFirstStandardLibraryId)
                        .arg(kLastStandardLibraryId));
    } else if (m_libraryIds.contains(*id)) {
      Error(m_line, QStringLiteral("library id %1 is also the id of %2")
                        .arg(*id)
                        .arg(QFileInfo(m_libraryIds.value(*id)).fileName()));
    } else {
      // Only a valid, new id is registered, so the first file to claim an id keeps it.
      m_libraryIds.insert(*id, m_path);
    }
  } else if (key == QLatin1String("author")) {
    if (const auto text = Text(value)) {
      m_library.s_author = *text;
    }
  } else if (key == QLatin1String("version")) {
    if (const auto version = Integer(value)) {
      m_library.s_version = *version;
    }
  } else if (key == QLatin1String("changed")) {
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (!date.isValid()) {
      Error(m_line, QStringLiteral("%1 is not a date of the form 2026-12-31").arg(Quoted(value)));
      return;
    }
    // A date alone becomes midnight of that day.
    m_library.s_lastchanged = platform::DateTimeFromQDateTime(QDateTime(date, QTime(0, 0)));
  } else if (key == QLatin1String("information")) {
    if (const auto text = Text(value)) {
      m_library.s_information = *text;
    }
  } else if (key == QLatin1String("initcode")) {
    if (const auto text = Text(value)) {
      m_library.s_initcode = *text;
    }
  } else if (key == QLatin1String("advanced")) {
    if (const auto advanced = Boolean(value)) {
      m_library.s_advanced = *advanced;
    }
  } else if (key == QLatin1String("maxid")) {
    if (const auto maxid = Integer(value)) {
      m_library.s_maxid = *maxid;
      // The line is kept so Parse can point at this field if maxid turns out below the highest
      // action id.
      m_maxidLine = m_line;
    }
  } else {
    Error(m_line, QStringLiteral("unknown library field %1").arg(Quoted(key)));
  }
}

// The name is taken relative to the icons folder.
void CSourceParser::LoadIcon(const QString& name) {
  QImageReader reader(QDir(m_icons).filePath(name));
  // The size comes from the header, so a picture of the wrong size is never decoded.
  const QSize size = reader.size();
  // An invalid size means the file is missing or its format is not recognised.
  if (!size.isValid()) {
    Error(m_line, QStringLiteral("icon %1 is missing from %2 or not a picture")
                      .arg(Quoted(name), QFileInfo(m_icons).fileName()));
    return;
  }
  if (size != QSize(kIconSide, kIconSide)) {
    Error(m_line, QStringLiteral("icon %1 is %2 x %3, not %4 x %4")
                      .arg(Quoted(name), QString::number(size.width()),
                           QString::number(size.height()), QString::number(kIconSide)));
    return;
  }
  const QImage icon = reader.read();
  if (icon.isNull()) {
    Error(m_line, QStringLiteral("icon %1 cannot be decoded").arg(Quoted(name)));
    return;
  }
  // The file keeps no alpha, so a see-through pixel would show whatever colour it hides.
  if (icon.hasAlphaChannel()) {
    // Converting first lets every pixel's alpha be read the same way whatever the file's format.
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
      for (int x = 0; x < argb.width(); ++x) {
        if (qAlpha(argb.pixel(x, y)) != 255) {
          Error(m_line, QStringLiteral("icon %1 has see-through pixels; draw it opaque on the "
                                       "colour of its bottom-left pixel")
                            .arg(Quoted(name)));
          return;
        }
      }
    }
  }
  // Reached only when every pixel is opaque, so dropping alpha loses nothing.
  Current().s_image = icon.convertToFormat(QImage::Format_RGB32);
}

// Parse has already refused a field given twice in this action before calling here.
void CSourceParser::ActionField(const QString& key, const QString& value) {
  CActionDefinition& action = Current();
  const auto setText = [&](QString& field) {
    if (const auto text = Text(value)) {
      field = *text;
    }
  };
  const auto setBoolean = [&](bool& field) {
    if (const auto flag = Boolean(value)) {
      field = *flag;
    }
  };
  if (key == QLatin1String("name")) {
    setText(action.s_name);
  } else if (key == QLatin1String("image")) {
    // Recorded before loading, so a failed icon does not also cause a "no image" error in
    // FinishAction.
    m_action.imageLine = m_line;
    LoadIcon(value);
  } else if (key == QLatin1String("hidden")) {
    setBoolean(action.s_hidden);
  } else if (key == QLatin1String("advanced")) {
    setBoolean(action.s_advanced);
  } else if (key == QLatin1String("short")) {
    setText(action.s_shortdesc);
  } else if (key == QLatin1String("list")) {
    setText(action.s_listtext);
  } else if (key == QLatin1String("hint")) {
    setText(action.s_hinttext);
  } else if (key == QLatin1String("kind")) {
    if (const auto kind = Named(kActionKinds, QStringLiteral("action kind"), value)) {
      action.s_kind = *kind;
    }
  } else if (key == QLatin1String("interface")) {
    if (const auto kind = Named(kInterfaces, QStringLiteral("interface"), value)) {
      action.s_interface = *kind;
    }
  } else if (key == QLatin1String("question")) {
    setBoolean(action.s_question);
  } else if (key == QLatin1String("applyto")) {
    setBoolean(action.s_applyto);
  } else if (key == QLatin1String("relative")) {
    setBoolean(action.s_relative);
  } else if (key == QLatin1String("function")) {
    // The function name is stored as written; escapes are not interpreted in it.
    if (value.isEmpty()) {
      Error(m_line, QStringLiteral("\"function\" needs the name of a built-in function"));
      return;
    }
    action.s_exetype = kExeFunction;
    action.s_functionname = value;
    m_action.functionLine = m_line;
  } else if (key == QLatin1String("code")) {
    setText(action.s_codestring);
    action.s_exetype = kExeCode;
    m_action.codeLine = m_line;
  } else {
    Error(m_line, QStringLiteral("unknown action field %1").arg(Quoted(key)));
  }
}

// Argument lines are not covered by Parse's per-action duplicate check: "arg" may repeat, and
// "default" and "menu" are checked per argument here.
void CSourceParser::ArgumentField(const QString& key, const QString& value) {
  CActionDefinition& action = Current();
  if (key == QLatin1String("arg")) {
    // Checked first, so an argument beyond the limit is refused whatever its kind.
    if (action.s_argumentcount == kMaxArguments) {
      Error(m_line, QStringLiteral("an action has at most %1 arguments").arg(kMaxArguments));
      return;
    }
    // The value is a kind and a caption, so "arg menu Pick\sone" gives kind "menu" and caption
    // "Pick one".
    const auto [kindName, captionText] = SplitFirstWord(value);
    if (kindName.isEmpty()) {
      Error(m_line, QStringLiteral("\"arg\" needs an argument kind and a caption"));
      return;
    }
    const auto kind = Named(kArgumentKinds, QStringLiteral("argument kind"), kindName);
    if (!kind) {
      return;
    }
    // Needed because Named accepts any number, so "arg 40 X" gets this far.
    if (*kind < kArgExpression || *kind > kArgFontString) {
      Error(m_line, QStringLiteral("argument kind %1 is outside 0..15").arg(*kind));
      return;
    }
    const auto caption = Text(captionText);
    if (!caption) {
      return;
    }
    // The count grows only after every check passes, so a refused "arg" line takes no slot and
    // later "default" or "menu" lines go to the last accepted argument.
    const auto slot = static_cast<std::size_t>(action.s_argumentcount++);
    action.s_arg_kind[slot] = *kind;
    action.s_arg_name[slot] = *caption;
    m_action.argLines.push_back(m_line);
    m_action.argFields.emplace_back();
    return;
  }
  if (m_action.argLines.empty()) {
    Error(m_line, QStringLiteral("%1 belongs to an argument: put an \"arg\" line before it")
                      .arg(Quoted(key)));
    return;
  }
  QSet<QString>& fields = m_action.argFields.back();
  // The key is recorded before its value is parsed, so a malformed value still counts as given.
  if (fields.contains(key)) {
    Error(m_line, QStringLiteral("%1 is given twice for this argument").arg(Quoted(key)));
    return;
  }
  fields.insert(key);
  // argLines is not empty here, so the count is at least 1 and this is the newest argument's slot.
  const auto slot = static_cast<std::size_t>(action.s_argumentcount - 1);
  const auto text = Text(value);
  if (!text) {
    return;
  }
  if (key == QLatin1String("default")) {
    action.s_arg_default[slot] = *text;
  } else {
    // Parse sends only "arg", "default" and "menu" here, so this branch is always "menu".
    if (action.s_arg_kind[slot] != kArgMenu) {
      Error(m_line, QStringLiteral("only a menu argument has a \"menu\""));
      return;
    }
    action.s_arg_menu[slot] = *text;
  }
}

// The first action line closes the header; each later one closes the action before it.
void CSourceParser::StartAction(const QString& key, const QString& value) {
  if (m_inActions) {
    FinishAction();
  } else {
    FinishHeader();
  }
  m_inActions = true;
  m_action = TActionState{};
  m_action.line = m_line;

  const auto [idText, rest] = SplitFirstWord(value);
  // A missing or malformed id still adds an action, with id 0, so its later fields have somewhere
  // to go; the error already fails the parse.
  const std::optional<std::int32_t> id = idText.isEmpty() ? std::nullopt : Integer(idText);
  if (idText.isEmpty()) {
    Error(m_line, QStringLiteral("%1 needs an action id").arg(Quoted(key)));
  }
  m_library.s_actions.emplace_back(id.value_or(0));
  if (id) {
    // Out-of-range and repeated ids are not recorded, so they neither block later ids nor raise
    // the highest id.
    if (*id < 0 || *id >= kActionIdLimit) {
      Error(m_line,
            QStringLiteral("action id %1 is outside 0..%2").arg(*id).arg(kActionIdLimit - 1));
    } else if (const auto used = m_actionLines.find(*id); used != m_actionLines.end()) {
      Error(m_line,
            QStringLiteral("action id %1 is already used on line %2").arg(*id).arg(used->second));
    } else {
      m_actionLines.emplace(*id, m_line);
    }
  }
  CActionDefinition& action = Current();
  // A label takes the rest of its line as its name: "label 7 Moving" gives id 7 named "Moving".
  if (key == QLatin1String("label")) {
    action.s_kind = kActionLabel;
    if (const auto text = Text(rest)) {
      action.s_name = *text;
    }
    return;
  }
  if (!rest.isEmpty()) {
    Error(m_line, QStringLiteral("%1 takes only an action id").arg(Quoted(key)));
  }
  if (key == QLatin1String("gap")) {
    action.s_kind = kActionGap;
  }
}

// Checks the header's key set, which holds keys even whose values failed to parse.
void CSourceParser::FinishHeader() {
  if (!m_headerFields.contains(QStringLiteral("caption"))) {
    Error(m_line, QStringLiteral("the library has no \"caption\" before its first action"));
  }
  if (!m_headerFields.contains(QStringLiteral("id"))) {
    Error(m_line, QStringLiteral("the library has no \"id\" before its first action"));
  }
}

void CSourceParser::FinishAction() {
  const CActionDefinition& action = Current();
  for (std::size_t i = 0; i < m_action.argLines.size(); ++i) {
    if (action.s_arg_kind[i] != kArgMenu) {
      continue;
    }
    const int line = m_action.argLines[i];
    if (!m_action.argFields[i].contains(QStringLiteral("menu"))) {
      Error(line, QStringLiteral("a menu argument needs a \"menu\" of items"));
      continue;
    }
    // Counted before the empty check because splitting an empty string still yields one item. For
    // "Left|Right" there are 2 items, so the default must be "0" or "1".
    const qsizetype items = action.s_arg_menu[i].split(QLatin1Char('|')).size();
    if (action.s_arg_menu[i].isEmpty()) {
      Error(line, QStringLiteral("the menu has no items"));
      continue;
    }
    if (items > kMaxMenuItems) {
      Error(line,
            QStringLiteral("the menu has %1 items; at most %2 fit").arg(items).arg(kMaxMenuItems));
      continue;
    }
    bool ok = false;
    const std::int32_t chosen = action.s_arg_default[i].toInt(&ok, 10);
    if (!ok || chosen < 0 || chosen >= items) {
      Error(line, QStringLiteral("the default %1 is not an item of the menu, 0..%2")
                      .arg(Quoted(action.s_arg_default[i]), QString::number(items - 1)));
    }
  }
  // Only the editor interface is limited in rows; other interfaces may use up to kMaxArguments.
  if (action.s_interface == kInterfaceEditor && action.s_argumentcount > kEditorRows) {
    Error(m_action.line, QStringLiteral("the argument editor shows at most %1 arguments, not %2")
                             .arg(kEditorRows)
                             .arg(action.s_argumentcount));
  }
  // When both are given, the later of the two lines is blamed.
  if (m_action.functionLine != 0 && m_action.codeLine != 0) {
    Error(std::max(m_action.functionLine, m_action.codeLine),
          QStringLiteral("an action either calls a function or runs code, not both"));
  } else if (m_action.functionLine != 0) {
    const std::optional<std::int32_t> wanted = m_functions(action.s_functionname);
    if (!wanted) {
      Error(m_action.functionLine,
            QStringLiteral("%1 is not a built-in function").arg(Quoted(action.s_functionname)));
    } else if (*wanted >= 0 && *wanted != action.s_argumentcount) {
      Error(m_action.functionLine, QStringLiteral("%1 takes %2 arguments, the action has %3")
                                       .arg(action.s_functionname)
                                       .arg(*wanted)
                                       .arg(action.s_argumentcount));
    }
  }
  // HasImage decides whether the action's kind carries an icon; an image given to one that does
  // not is refused, and one missing where it is needed is reported on the action's first line.
  if (!action.HasImage()) {
    if (m_action.imageLine != 0) {
      Error(m_action.imageLine, QStringLiteral("gaps, invisible entries and labels have no icon"));
    }
  } else if (m_action.imageLine == 0) {
    Error(m_action.line, QStringLiteral("the action has no \"image\""));
  }
}

// Runs the whole source once, then the checks that need everything read: closing the last action
// or header, and deriving or checking maxid.
std::optional<CActionLibrary> CSourceParser::Parse(const QString& text) {
  m_errorCount = m_errors.size();
  // The same source gives the same file whenever it is built, not stamped with today.
  m_library.s_lastchanged = 0;

  // What is missing at the end is reported on the last line that says something.
  int lastLine = 1;
  // Splitting on '\n' alone is enough for CR LF text, since each line is trimmed.
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    m_line = static_cast<int>(i) + 1;
    const QString line = lines[i].trimmed();
    // Blank lines and '#' comments are skipped and do not move lastLine.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    lastLine = m_line;
    const auto [key, value] = SplitFirstWord(line);
    if (key == QLatin1String("action") || key == QLatin1String("gap") ||
        key == QLatin1String("label")) {
      StartAction(key, value);
      continue;
    }
    // Before the first action every key is a library field and may appear once.
    if (!m_inActions) {
      if (m_headerFields.contains(key)) {
        Error(m_line, QStringLiteral("%1 is given twice").arg(Quoted(key)));
        continue;
      }
      m_headerFields.insert(key);
      HeaderField(key, value);
      continue;
    }
    if (key == QLatin1String("arg") || key == QLatin1String("default") ||
        key == QLatin1String("menu")) {
      ArgumentField(key, value);
      continue;
    }
    if (m_action.fields.contains(key)) {
      Error(m_line, QStringLiteral("%1 is given twice in this action").arg(Quoted(key)));
      continue;
    }
    m_action.fields.insert(key);
    ActionField(key, value);
  }
  // Errors found at the end point at the last meaningful line, not past the end of the file.
  m_line = lastLine;
  if (m_inActions) {
    FinishAction();
  } else {
    FinishHeader();
    // A source with no action lines gets the header checks and this error.
    Error(m_line, QStringLiteral("the library has no actions"));
  }
  // With ids 3 and 9, a missing maxid becomes 9; a given maxid of 5 is an error, while 12 is kept.
  const std::int32_t highest = m_actionLines.empty() ? 0 : m_actionLines.rbegin()->first;
  if (!m_maxidLine) {
    m_library.s_maxid = highest;
  } else if (m_library.s_maxid < highest) {
    Error(*m_maxidLine, QStringLiteral("maxid %1 is below the highest action id %2")
                            .arg(m_library.s_maxid)
                            .arg(highest));
  }
  // Any error added during this parse, including ones from helper checks, drops the whole library.
  if (m_errors.size() != m_errorCount) {
    return std::nullopt;
  }
  return std::move(m_library);
}

}  // namespace

std::optional<CActionLibrary> ParseLibrarySource(const QString& path, const QString& text,
                                                 const TFunctionArgCount& functions,
                                                 QHash<std::int32_t, QString>& libraryIds,
                                                 QStringList& errors) {
  // A fresh parser per call, since Parse moves its result out.
  return CSourceParser(path, functions, libraryIds, errors).Parse(text);
}

// Writes the library header, then each action's fields in a fixed order, into a stream rewound to
// its start so the caller can save or read it right away.
model::CStream WriteActionLibrary(const CActionLibrary& library) {
  model::CStream s;
  s.WriteInteger(kWrittenVersion);
  s.WriteString(library.s_caption);
  s.WriteInteger(library.s_id);
  s.WriteString(library.s_author);
  s.WriteInteger(library.s_version);
  s.WriteReal(library.s_lastchanged);
  s.WriteString(library.s_information);
  s.WriteString(library.s_initcode);
  s.WriteBoolean(library.s_advanced);
  s.WriteInteger(library.s_maxid);
  s.WriteInteger(library.Count());
  // Entries without a picture still carry a complete bitmap, as every reader expects one.
  QImage blank(kIconSide, kIconSide, QImage::Format_RGB32);
  blank.fill(Qt::white);
  for (const CActionDefinition& action : library.s_actions) {
    s.WriteInteger(kWrittenVersion);
    s.WriteString(action.s_name);
    s.WriteInteger(action.s_id);
    // The icon is encoded as a 24-bit BMP and written as a nested stream.
    const std::vector<std::uint8_t> bmp =
        model::EncodeBmp24(action.s_image.isNull() ? blank : action.s_image);
    s.WriteStream(model::CStream(bmp.data(), bmp.size()));
    s.WriteBoolean(action.s_hidden);
    s.WriteBoolean(action.s_advanced);
    // Read and not used by every reader of this version.
    s.WriteBoolean(false);
    s.WriteString(action.s_shortdesc);
    s.WriteString(action.s_listtext);
    s.WriteString(action.s_hinttext);
    s.WriteInteger(action.s_kind);
    s.WriteInteger(action.s_interface);
    s.WriteBoolean(action.s_question);
    s.WriteBoolean(action.s_applyto);
    s.WriteBoolean(action.s_relative);
    const std::int32_t count = action.ArgumentCount();
    // The layout holds the argument count twice in a row.
    s.WriteInteger(count);
    s.WriteInteger(count);
    for (std::int32_t i = 0; i < count; ++i) {
      s.WriteString(action.GetArgName(i));
      s.WriteInteger(action.GetArgKind(i));
      s.WriteString(action.GetArgDefault(i));
      s.WriteString(action.GetArgMenu(i));
    }
    s.WriteInteger(action.s_exetype);
    s.WriteString(action.s_functionname);
    s.WriteString(action.s_codestring);
  }
  s.SetPosition(0);
  return s;
}

// Every source is parsed before anything is written, so one bad source leaves the output folder
// untouched. Each output takes the source's complete base name, so "move.txt" becomes "move.lib".
bool BuildActionLibraries(const QStringList& sources, const QString& outFolder,
                          const TFunctionArgCount& functions, QStringList& errors) {
  const qsizetype before = errors.size();
  QHash<std::int32_t, QString> libraryIds;
  std::vector<std::pair<QString, CActionLibrary>> built;
  for (const QString& source : sources) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
      // An unreadable source is reported and the rest are still parsed, so a single run shows
      // every error.
      errors.append(QStringLiteral("%1:1: cannot be read: %2").arg(source, file.errorString()));
      continue;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (auto library = ParseLibrarySource(source, text, functions, libraryIds, errors)) {
      built.emplace_back(QFileInfo(source).completeBaseName(), std::move(*library));
    }
  }
  // Any error from reading or parsing stops the build before the folder is made.
  if (errors.size() != before) {
    return false;
  }
  if (!QDir().mkpath(outFolder)) {
    errors.append(QStringLiteral("%1:1: the folder cannot be made").arg(outFolder));
    return false;
  }
  for (const auto& [name, library] : built) {
    const QString target = QDir(outFolder).filePath(name + QStringLiteral(".lib"));
    // A failed write is reported and the remaining libraries are still written; the result is
    // false.
    if (!WriteActionLibrary(library).SaveToFile(target)) {
      errors.append(QStringLiteral("%1:1: cannot be written").arg(target));
    }
  }
  return errors.size() == before;
}

}  // namespace behaviour
