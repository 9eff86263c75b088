#pragma once

#include "behaviour/Action_Class.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace model {
class CProject;
}

namespace behaviour {

class CEvent;

// A text made from an action's template, with how it is drawn.
struct RActionText {
  QString text;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const RActionText&, const RActionText&) = default;
};

// The template with the action's values in it, in one pass from left to right, so what a value
// or a name brings in ("@1", "#") shows as typed: "@FB" and "@FI" set bold and italic, "#" is a
// line break (CR), "@r" "relative " when relative, "@w" whom the action applies to, "@N" "not "
// when negated, "@0".."@7" the arguments as their kinds show them, a tab four blanks. Without
// the action's definition the arguments stay as "@0".."@7".
RActionText DescribeAction(const model::CProject& project, const CAction& action,
                           const QString& pattern);

// The line of an action list: its list template described, or for a code action whose code
// starts with "///" the rest of that first line. "Unknown Action" without a definition.
RActionText ActionListText(const model::CProject& project, const CAction& action);
// The hint over an action: its hint template described, at most 15 lines.
QString ActionHint(const model::CProject& project, const CAction& action);
// The action in the information documents: its hint template described, whole.
QString ActionInformation(const model::CProject& project, const CAction& action);

// The indentation of every row of an action list, in pixels: 16 for each block begun above the
// row less each block ended up to and including it, within 0..112. So a block's begin and end
// lines stand at the outer level and the lines between them one step in.
std::vector<int> ActionIndents(const CEvent& event);

// The lines of an event's actions in the information documents: begin and end actions make no
// line but open and close a level of six blanks, and the action after a question (or after an
// action that indents what follows) stands six blanks further in.
QStringList ActionInformationLines(const model::CProject& project, const CEvent& event);

// The text of a font argument: a comma text of name, size, colour and four 1/0 switches (bold,
// italic, underline, strikeout); an item with a blank, comma or quote is quoted with its quotes
// doubled. A text that does not read gives the defaults for what it lacks.
struct RFontArgument {
  QString name = QStringLiteral("Arial");
  int size = 12;
  std::int32_t color = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  friend bool operator==(const RFontArgument&, const RFontArgument&) = default;
};
RFontArgument ParseFontArgument(const QString& text);
QString FontArgumentText(const RFontArgument& font);

// The direction argument: nine characters, one per button from 1 to 9, pressed unless "0"; a
// short text counts its missing characters as "0".
using TDirections = std::array<bool, 9>;
TDirections ParseDirections(const QString& text);
QString DirectionsText(const TDirections& directions);

}  // namespace behaviour
