#pragma once

#include <QJsonObject>

namespace model {

class CProject;

// A summary of a project for scripts: the file version, the game identifier and GUID, per
// resource kind the name of every slot (null for an empty one), the names of triggers and
// constants, the included files, the extension packages and the room order.
QJsonObject ProjectInfo(const CProject& project);

}  // namespace model
