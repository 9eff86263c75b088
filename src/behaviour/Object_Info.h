#pragma once

#include <QString>

class QTextDocument;

namespace model {
class CProject;
}

namespace behaviour {

// What an object is and does, as the "Object Information" window shows it: an HTML document of
// its properties and, for every event with actions, the event's name and one line per action.
// Every text that comes from the project is escaped, so names and code such as "a<b" show as
// they are.
QString ObjectInformation(const model::CProject& project, int object);
// Every existing object, each followed by a rule; "No objects" for a project without any.
QString AllObjectsInformation(const model::CProject& project);

// What a time line does, as the "Time Line Information" window shows it: the bold title at 12
// points, then in 8 points each moment's "Step" line (bold) and one line per action.
void TimeLineInformation(const model::CProject& project, int timeline, QTextDocument& document);

}  // namespace behaviour
