/*
 * Turns actions into the texts the editor shows. DescribeAction walks a template once, expanding
 * "#" and "@" codes from the action's flags, its argument values and the project's resource names.
 * The list line, the hint and the information text each run a different template of the action's
 * definition through it. ActionIndents and ActionInformationLines count block begin and end
 * actions to lay rows out by nesting. The font and direction helpers turn argument strings into
 * structured values and back.
 */
#include "behaviour/Action_Text.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Event_Class.h"
#include "model/Project.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace behaviour {

namespace {

// Pixels per block level; with kMostIndent at 112, rows stop moving in after seven levels.
constexpr int kIndentStep = 16;
constexpr int kMostIndent = 112;
constexpr int kHintLines = 15;
// A menu argument's index must be below this as well as below the number of menu items.
constexpr int kMenuItems = 64;
const QString kUnknown = QStringLiteral("Unknown Action");
// One level of nesting in the information lines.
const QString kInfoIndent = QStringLiteral("      ");

// Trims, then reads a whole decimal number; anything else counts as 0, so " 3 " gives 3 while
// "3.5" and "" give 0.
int StoredNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

// The list of the resource kind an argument names; nullptr for other kinds.
const model::CResourceList* ArgumentList(const model::CProject& project, std::int32_t kind) {
  switch (kind) {
    case kArgSprite:
      return &project.sprites;
    case kArgSound:
      return &project.sounds;
    case kArgBackground:
      return &project.backgrounds;
    case kArgPath:
      return &project.paths;
    case kArgScript:
      return &project.scripts;
    case kArgObject:
      return &project.objects;
    case kArgRoom:
      return &project.rooms;
    case kArgFont:
      return &project.fonts;
    case kArgTimeLine:
      return &project.timelines;
    default:
      return nullptr;
  }
}

// Shows argument `index` by its kind. A Boolean is false below 1, so "0", "" and "-1" read false
// and "1" or "2" true. A menu value picks an item of the '|'-separated menu text. A resource kind
// gives the resource's name, or "<undefined>" when no such resource exists (for example a stored
// "-1"). Any other kind shows the stored text unchanged.
QString ArgumentDisplay(const model::CProject& project, const CActionDefinition& definition,
                        const CAction& action, int index) {
  const std::int32_t kind = definition.GetArgKind(index);
  const QString stored = action.GetValue(index);
  if (kind == kArgBoolean) {
    return StoredNumber(stored) < 1 ? QStringLiteral("false") : QStringLiteral("true");
  }
  if (kind == kArgMenu) {
    const QStringList items = definition.GetArgMenu(index).split(QLatin1Char('|'));
    const int at = StoredNumber(stored);
    // For menu "left|right", a stored "1" gives "right", while "2" or "-1" give an empty text.
    return at >= 0 && at < std::min<int>(kMenuItems, static_cast<int>(items.size())) ? items[at]
                                                                                     : QString();
  }
  if (const model::CResourceList* list = ArgumentList(project, kind)) {
    const int at = StoredNumber(stored);
    return list->Exists(at) ? list->NameOf(at) : QStringLiteral("<undefined>");
  }
  return stored;
}

// Turns each tab of a value into four blanks, matching what DescribeAction does with tabs in the
// template.
QString Untabbed(QString text) {
  return text.replace(QLatin1Char('\t'), QStringLiteral("    "));
}

}  // namespace

RActionText DescribeAction(const model::CProject& project, const CAction& action,
                           const QString& pattern) {
  const CActionDefinition* definition = action.GetDefinition();
  RActionText result;
  QString& out = result.text;
  out.reserve(pattern.size());
  // True when the pattern at `i` starts with `what`; `mid` clips at the end, so a tail shorter
  // than `what` just fails to match.
  const auto at = [&pattern](qsizetype i, const char* what) {
    return pattern.mid(i, static_cast<qsizetype>(std::strlen(what))) == QLatin1String(what);
  };
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // '#' becomes a CR whether or not the action has a definition.
    if (c == QLatin1Char('#')) {
      out += QLatin1Char('\r');
      continue;
    }
    // Without a definition, a tab falls through to the next test and is copied unchanged.
    if (c == QLatin1Char('\t') && definition != nullptr) {
      out += QStringLiteral("    ");
      continue;
    }
    // Any ordinary character, and a '@' that is the last character, are copied as they are.
    if (c != QLatin1Char('@') || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    // The third character picks the flag; skipping two here plus the loop's step consumes all
    // three. A pattern ending in "@F" does not match and is handled as an unknown code.
    if (at(i, "@FB") || at(i, "@FI")) {
      (pattern[i + 2] == QLatin1Char('B') ? result.bold : result.italic) = true;
      i += 2;
      continue;
    }
    const QChar code = pattern[i + 1];
    if (code == QLatin1Char('r')) {
      if (action.act_relative) {
        out += QStringLiteral("relative ");
      }
    } else if (code == QLatin1Char('w')) {
      // -2 and -1 are special values here: -2 gives "for other object: " and -1 adds nothing. Any
      // other value is used as an object index for its name.
      if (action.act_who == -2) {
        out += QStringLiteral("for other object: ");
      } else if (action.act_who != -1) {
        out += QStringLiteral("for all ") + project.objects.NameOf(action.act_who) +
               QStringLiteral(": ");
      }
    } else if (code == QLatin1Char('N')) {
      if (action.act_isnot) {
        out += QStringLiteral("not ");
      }
    } else if (code >= QLatin1Char('0') && code <= QLatin1Char('7') && definition != nullptr) {
      const QString value = ArgumentDisplay(project, *definition, action, code.digitValue());
      out += Untabbed(value);
    } else {
      // Only the '@' is written, and `i` is not advanced past the code, so the next round copies
      // the code character like any other. That keeps "@x" or "@3" in the text as typed.
      out += c;
      continue;
    }
    // Steps over the code character just handled.
    ++i;
  }
  return result;
}

RActionText ActionListText(const model::CProject& project, const CAction& action) {
  const CActionDefinition* definition = action.GetDefinition();
  if (definition == nullptr) {
    // An unknown action gets plain text, neither bold nor italic.
    return {kUnknown};
  }
  RActionText line = DescribeAction(project, action, definition->s_listtext);
  const QString code = action.GetValue(0);
  // A code action is recognised by its definition's name and its first argument, which holds the
  // code.
  if (definition->s_name == QLatin1String("Code") && code.startsWith(QLatin1String("///"))) {
    // A code action names itself by a first comment line.
    const qsizetype end = code.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    // Keeps the bold and italic flags of the described template and replaces only the text. For
    // example, "/// Move player\r\nx+=1" has its break at 15, so mid(3, 12) trimmed gives "Move
    // player". Code with no line break uses everything after the "///".
    line.text = code.mid(3, end < 0 ? -1 : end - 3).trimmed();
  }
  return line;
}

QString ActionHint(const model::CProject& project, const CAction& action) {
  const CActionDefinition* definition = action.GetDefinition();
  if (definition == nullptr) {
    return kUnknown;
  }
  // Templates break lines with a lone CR as well as CR LF.
  QStringList lines = DescribeAction(project, action, definition->s_hinttext)
                          .text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  // Lines past the fifteenth are dropped; the rest are rejoined with LF whatever break the
  // template used.
  if (lines.size() > kHintLines) {
    lines.resize(kHintLines);
  }
  return lines.join(QLatin1Char('\n'));
}

// Uses the same template as the hint, but the text is not cut. The CRs from '#' are left as they
// are, and the bold and italic flags are dropped.
QString ActionInformation(const model::CProject& project, const CAction& action) {
  const CActionDefinition* definition = action.GetDefinition();
  return definition == nullptr ? kUnknown
                               : DescribeAction(project, action, definition->s_hinttext).text;
}

// The end counter rises before a row's indent is taken and the begin counter after it. So begin,
// move, end gives 0, 16, 0. The clamp keeps rows at 0 when ends outnumber begins, and at 112 past
// seven levels.
std::vector<int> ActionIndents(const CEvent& event) {
  std::vector<int> indents;
  indents.reserve(event.e_actions.size());
  int begun = 0;
  int ended = 0;
  for (const CAction& action : event.e_actions) {
    if (action.act_kind == kActionEndBlock) {
      ++ended;
    }
    indents.push_back(std::clamp(kIndentStep * (begun - ended), 0, kMostIndent));
    if (action.act_kind == kActionBeginBlock) {
      ++begun;
    }
  }
  return indents;
}

// A begin or end action makes no line. It changes the level, which never drops below 0, and clears
// the one-step indent that a question gives the next line. So question, action puts the action six
// blanks in. But question, begin, a, b, end puts a and b six blanks in through the block level
// only.
QStringList ActionInformationLines(const model::CProject& project, const CEvent& event) {
  QStringList lines;
  int level = 0;
  bool afterQuestion = false;
  for (const CAction& action : event.e_actions) {
    if (action.act_kind == kActionBeginBlock) {
      ++level;
      afterQuestion = false;
      continue;
    }
    if (action.act_kind == kActionEndBlock) {
      level = std::max(0, level - 1);
      afterQuestion = false;
      continue;
    }
    lines << kInfoIndent.repeated(level + (afterQuestion ? 1 : 0)) +
                 ActionInformation(project, action);
    afterQuestion = action.act_isquestion || action.act_kind == kActionIndentNext ||
                    action.act_kind == kActionIndentNextToo;
  }
  return lines;
}

// Splits on commas outside double quotes, and a doubled quote inside quotes stands for one quote.
// A quote in the middle of an item just starts quoting there.
RFontArgument ParseFontArgument(const QString& text) {
  QStringList items;
  QString item;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          item += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        item += c;
      }
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  // The last item is always added, so `items` has at least one entry and items[0] exists even for
  // an empty text.
  items << item;
  RFontArgument font;
  // A missing or unreadable item yields the fallback, which for size and colour is the default
  // already in `font`.
  const auto number = [&items](int at, auto fallback) {
    bool ok = false;
    const int value = at < items.size() ? items[at].trimmed().toInt(&ok) : 0;
    return ok ? value : fallback;
  };
  // An empty name keeps the default "Arial".
  if (!items[0].isEmpty()) {
    font.name = items[0];
  }
  font.size = number(1, font.size);
  font.color = number(2, font.color);
  // A switch is on only for exactly 1, so "2" reads as off. For example, "Times New
  // Roman",10,255,1 gives bold on, and the three switches that are missing come out off.
  font.bold = number(3, 0) == 1;
  font.italic = number(4, 0) == 1;
  font.underline = number(5, 0) == 1;
  font.strikeout = number(6, 0) == 1;
  return font;
}

QString FontArgumentText(const RFontArgument& font) {
  QString name = font.name;
  if (name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char(',')) ||
      name.contains(QLatin1Char('"')) || name.isEmpty()) {
    // A name like a"b becomes "a""b", which ParseFontArgument reads back as a"b.
    name = QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
  }
  const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  // Always writes seven items, so every switch is present in the text.
  return QStringList{name,
                     QString::number(font.size),
                     QString::number(font.color),
                     flag(font.bold),
                     flag(font.italic),
                     flag(font.underline),
                     flag(font.strikeout)}
      .join(QLatin1Char(','));
}

TDirections ParseDirections(const QString& text) {
  TDirections directions{};
  for (std::size_t i = 0; i < directions.size(); ++i) {
    // Every character other than '0' counts as pressed. For example "101" presses buttons 1 and 3,
    // and positions past the text's end are off.
    directions[i] = static_cast<qsizetype>(i) < text.size() && text[i] != QLatin1Char('0');
  }
  return directions;
}

QString DirectionsText(const TDirections& directions) {
  QString text;
  for (const bool pressed : directions) {
    // Always writes nine characters, one per button in order.
    text += pressed ? QLatin1Char('1') : QLatin1Char('0');
  }
  return text;
}

}  // namespace behaviour
