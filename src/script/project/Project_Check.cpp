/*
 * Walks every piece of code in a project in one fixed order and hands each piece to a visitor. The
 * order is scripts, object event actions, room creation code, instance creation code, time line
 * actions and trigger conditions. Each piece carries its resource kind, its index and a naming
 * function. CheckAllScripts filters what it checks and records the first error of each failing
 * piece. SearchScripts visits everything and records each non-overlapping occurrence of a text
 * with its line. Both build report text only through the piece's naming function, so the check and
 * the search name places alike.
 */
#include "script/project/Project_Check.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Script_Class.h"
#include "script/Code_Check.h"
#include "script/Script_Names.h"

#include <functional>

namespace script {

namespace {

// Names a line about a piece of code: the check passes the error's line, column and message,
// the search the occurrence's line and no message.
using Naming =
    std::function<QString(std::int32_t line, std::int32_t column, const QString* message)>;

// A piece of code with where it lies and how lines about it read.
struct RCodePiece {
  // Refers to text inside the project, so a piece is only good for the duration of the visit call
  // it is passed to.
  const QString& code;
  // True for arguments of actions that are not code actions, which are checked as a single
  // expression instead of as statements.
  bool expression;
  // The resource kind and index are copied into each report line so that the line leads back to
  // its source.
  int kind;
  int index;
  Naming name;
};

// Appends ": message" only when a message is given; the search passes null and gets the bare
// place.
QString WithMessage(QString text, const QString* message) {
  if (message != nullptr) {
    text += QStringLiteral(": ") + *message;
  }
  return text;
}

// Compared with each object action's function name to decide whether its arguments are numbered as
// the script's own arguments.
const QString kExecuteScript = QStringLiteral("action_execute_script");

// The arguments of one event's actions. The check looks only at actions the runner executes
// (execution types 1 and 2) and, for objects, not at plain strings (argument kind 2); the search
// looks everywhere. Lines about time lines always name the line.
void WalkActions(const behaviour::CEvent& event, bool search, bool object, int kind, int index,
                 const QString& where, const std::function<void(const RCodePiece&)>& visit) {
  for (std::size_t a = 0; a < event.e_actions.size(); ++a) {
    const behaviour::CAction& action = event.e_actions[a];
    if (!search && action.act_exetype != 1 && action.act_exetype != 2) {
      continue;
    }
    const QString actionText = where + QStringLiteral(", action ") + QString::number(a + 1);
    const bool code = action.act_kind == behaviour::kActionCode;
    // Only the slots ArgumentSlots gives for the action's argument count are read.
    for (std::int32_t i = 0; i < behaviour::ArgumentSlots(action.act_argumentcount); ++i) {
      const QString& argument = action.act_argstring[static_cast<std::size_t>(i)];
      // Empty arguments are skipped in both modes, so an action without text yields no line.
      if (argument.isEmpty() ||
          (!search && object && action.act_argtype[static_cast<std::size_t>(i)] == 2)) {
        continue;
      }
      Naming name;
      if (object && action.act_functionname == kExecuteScript) {
        // Argument 0 names the script: the number is that of the script's own argument.
        name = [actionText, i](std::int32_t, std::int32_t, const QString* message) {
          // Slot i is reported as i - 1, so slot 1 is the script's argument 0. Line and column are
          // ignored.
          return WithMessage(actionText + QStringLiteral(", paramater ") + QString::number(i - 1),
                             message);
        };
      } else if (code || !object) {
        // Code actions and all time line arguments carry their line number; the column is dropped.
        name = [actionText](std::int32_t line, std::int32_t, const QString* message) {
          return WithMessage(actionText + QStringLiteral(" at line ") + QString::number(line),
                             message);
        };
      } else {
        // Other object arguments are named by the action alone, without a line.
        name = [actionText](std::int32_t, std::int32_t, const QString* message) {
          return WithMessage(actionText, message);
        };
      }
      // All arguments of one action share the action's prefix, kind and index; only the naming
      // differs by slot.
      visit({argument, !code, kind, index, name});
    }
  }
}

// Every piece of code of the project, in the order of the report.
void WalkCode(const model::CProject& project, bool search,
              const std::function<void(const RCodePiece&)>& visit) {
  const model::CResourceList& scripts = project.scripts;
  for (int i = 0; i < scripts.Count(); ++i) {
    // Missing slots are skipped without shifting the indices of the others, so each index still
    // matches the resource list.
    const auto* script = scripts.Exists(i) ? scripts.GetAs<model::CScript>(i) : nullptr;
    if (script == nullptr) {
      continue;
    }
    const QString name = scripts.NameOf(i);
    visit({script->s_text, false, model::kKindScripts, i,
           [name, search](std::int32_t line, std::int32_t column, const QString* message) {
             // The search names a script occurrence by line only; the check adds the column as
             // "pos" and the error message.
             if (search) {
               return QStringLiteral("In script ") + name + QStringLiteral(" at line ") +
                      QString::number(line);
             }
             return WithMessage(QStringLiteral("In script ") + name + QStringLiteral(" line ") +
                                    QString::number(line) + QStringLiteral(" pos ") +
                                    QString::number(column),
                                message);
           }});
  }
  const model::CResourceList& objects = project.objects;
  for (int o = 0; o < objects.Count(); ++o) {
    const auto* object = objects.Exists(o) ? objects.GetAs<behaviour::CObject>(o) : nullptr;
    if (object == nullptr) {
      continue;
    }
    // Events are visited type by type and, within a type, in the container's iteration order by
    // event number.
    for (std::int32_t type = 0; type < behaviour::kEventTypes; ++type) {
      for (const auto& [number, event] : object->o_events[static_cast<std::size_t>(type)]) {
        const QString where = QStringLiteral("In object ") + objects.NameOf(o) +
                              QStringLiteral(", event ") +
                              behaviour::EventReportName(project, type, number);
        // Passing object=true turns on the plain-string filter and the numbering of script
        // arguments.
        WalkActions(event, search, true, model::kKindObjects, o, where, visit);
      }
    }
  }
  const model::CResourceList& rooms = project.rooms;
  for (int r = 0; r < rooms.Count(); ++r) {
    const auto* room = rooms.Exists(r) ? rooms.GetAs<model::CRoom>(r) : nullptr;
    // Rooms without creation code add nothing here. Instance code is handled in a second pass over
    // the rooms, so all room code comes before all instance code in the report.
    if (room == nullptr || room->r_code.isEmpty()) {
      continue;
    }
    const QString where = QStringLiteral("In Room ") + rooms.NameOf(r) +
                          QStringLiteral(", Room creation Code, ") + QStringLiteral(" at line ");
    visit({room->r_code, false, model::kKindRooms, r,
           [where](std::int32_t line, std::int32_t, const QString* message) {
             return WithMessage(where + QString::number(line), message);
           }});
  }
  for (int r = 0; r < rooms.Count(); ++r) {
    const auto* room = rooms.Exists(r) ? rooms.GetAs<model::CRoom>(r) : nullptr;
    if (room == nullptr) {
      continue;
    }
    for (const model::RInstance& instance : room->r_instance) {
      if (instance.code.isEmpty()) {
        continue;
      }
      // The instance's object is named through the objects list by instance.index, and its x,y
      // position tells apart instances of the same object.
      const QString where = QStringLiteral("In Room ") + rooms.NameOf(r) +
                            QStringLiteral(" Instance creation code, ") +
                            QStringLiteral(" object name: ") + objects.NameOf(instance.index) +
                            QStringLiteral(" at coordinate: ") + QString::number(instance.x) +
                            QLatin1Char(',') + QString::number(instance.y) +
                            QStringLiteral(" at line ");
      // Instance code is reported under the room's kind and index, so the line leads to the room.
      visit({instance.code, false, model::kKindRooms, r,
             [where](std::int32_t line, std::int32_t, const QString* message) {
               return WithMessage(where + QString::number(line), message);
             }});
    }
  }
  const model::CResourceList& timelines = project.timelines;
  for (int t = 0; t < timelines.Count(); ++t) {
    const auto* timeline = timelines.Exists(t) ? timelines.GetAs<behaviour::CTimeLine>(t) : nullptr;
    if (timeline == nullptr) {
      continue;
    }
    for (const behaviour::CTimeLine::Moment& moment : timeline->s_moments) {
      const QString where = QStringLiteral("In Timeline ") + timelines.NameOf(t) +
                            QStringLiteral(", moment ") + QString::number(moment.step);
      WalkActions(moment.event, search, false, model::kKindTimeLines, t, where, visit);
    }
  }
  for (int i = 0; i < project.triggers.Count(); ++i) {
    // Triggers are read through Get rather than Exists and GetAs; a null trigger or an empty
    // condition is skipped.
    const model::CTrigger* trigger = project.triggers.Get(i);
    if (trigger == nullptr || trigger->i_condition.isEmpty()) {
      continue;
    }
    const QString where =
        QStringLiteral("In Trigger ") + trigger->i_name + QStringLiteral(" at line ");
    // Trigger lines carry kTriggerTarget as their kind and the trigger's position as their index.
    visit({trigger->i_condition, false, kTriggerTarget, i,
           [where](std::int32_t line, std::int32_t, const QString* message) {
             return WithMessage(where + QString::number(line), message);
           }});
  }
}

}  // namespace

RInfoLines CheckAllScripts(const model::CProject& project, const CProjectNames& names) {
  RInfoLines lines;
  WalkCode(project, false, [&](const RCodePiece& piece) {
    // The piece's expression flag picks between checking one expression and checking statements.
    const bool valid =
        piece.expression ? CheckExpression(piece.code, names) : CheckCode(piece.code, names);
    if (!valid) {
      // Each failing piece adds exactly one line, from LastCodeError read straight after the
      // failing call; pieces that pass add nothing.
      const RCodeError& error = LastCodeError();
      lines.push_back({piece.name(error.line, error.column, &error.message), piece.kind,
                       piece.index, error.line});
    }
  });
  if (lines.empty()) {
    // This line is built from its text alone and names no place.
    lines.push_back({QStringLiteral("<No errors were found>")});
  }
  return lines;
}

RInfoLines SearchScripts(const model::CProject& project, const QString& text) {
  RInfoLines lines;
  if (text.isEmpty()) {
    // Without this guard, an empty text would match at every position, and at + text.size() would
    // never advance.
    return lines;
  }
  WalkCode(project, true, [&](const RCodePiece& piece) {
    // The line of each occurrence's first character, counted as the check counts lines, going
    // on from the previous occurrence.
    const QString& code = piece.code;
    // The line number and the count of scanned characters carry over between occurrences in one
    // piece, so each character is scanned once.
    std::int32_t line = 1;
    qsizetype counted = 0;
    // The next search starts after the whole match, so "aa" is found once in "aaa" (at 0; the
    // search from 2 finds nothing).
    for (qsizetype at = code.indexOf(text); at >= 0; at = code.indexOf(text, at + text.size())) {
      for (; counted <= at; ++counted) {
        if (code[counted] == u'\r' ||
            (code[counted] == u'\n' && (counted == 0 || code[counted - 1] != u'\r'))) {
          ++line;
        }
      }
      // Column 0 and a null message; every naming function ignores the column in search mode.
      lines.push_back({piece.name(line, 0, nullptr), piece.kind, piece.index, line});
    }
  });
  return lines;
}

}  // namespace script
