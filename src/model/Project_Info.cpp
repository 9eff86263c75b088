/*
 * Builds a JSON summary of a project from its resource lists, triggers, constants, included files,
 * extension names and the tree's room order. A helper turns each of the nine listed resource lists
 * into an array with one entry per slot, so an array position equals the resource index. Triggers,
 * by contrast, keep only the names that exist.
 */
#include "model/Project_Info.h"

#include "model/Project.h"

#include <QJsonArray>

namespace model {

namespace {

// One entry per slot, with deleted slots as null, so the array index stays the resource index:
// slots [spr0, deleted, spr2] give ["spr0", null, "spr2"].
QJsonArray SlotNames(const CResourceList& list) {
  QJsonArray names;
  for (int i = 0; i < list.Count(); ++i) {
    names.append(list.Exists(i) ? QJsonValue(list.NameOf(i)) : QJsonValue(QJsonValue::Null));
  }
  return names;
}

}  // namespace

QJsonObject ProjectInfo(const CProject& project) {
  QJsonObject info;
  info[QStringLiteral("version")] = project.fileVersion;
  info[QStringLiteral("gameid")] = project.gameId;
  info[QStringLiteral("guid")] = project.GuidText();
  // Each key names the array filled from the list it points at; a kind added here appears in the
  // summary with no other change.
  const std::pair<const char*, const CResourceList*> lists[] = {
      {"sprites", &project.sprites},
      {"sounds", &project.sounds},
      {"backgrounds", &project.backgrounds},
      {"paths", &project.paths},
      {"scripts", &project.scripts},
      {"fonts", &project.fonts},
      {"timelines", &project.timelines},
      {"objects", &project.objects},
      {"rooms", &project.rooms}};
  for (const auto& [key, list] : lists) {
    info[QLatin1String(key)] = SlotNames(*list);
  }
  QJsonArray triggers;
  for (int i = 0; i < project.triggers.Count(); ++i) {
    // Deleted triggers are left out, so a position in this array is not a trigger index.
    if (project.triggers.Exists(i)) {
      triggers.append(project.triggers.NameOf(i));
    }
  }
  info[QStringLiteral("triggers")] = triggers;
  QJsonArray constants;
  for (const CConstants::Constant& constant : project.constants.All()) {
    constants.append(constant.name);
  }
  info[QStringLiteral("constants")] = constants;
  QJsonArray included;
  for (int i = 0; i < project.includedFiles.Count(); ++i) {
    included.append(project.includedFiles.NameOf(i));
  }
  info[QStringLiteral("includedfiles")] = included;
  info[QStringLiteral("extensions")] = QJsonArray::fromStringList(project.extensions.names);
  QJsonArray order;
  // Room indices, not names, in the tree's pre-order as RoomOrder collects them.
  for (const std::int32_t room : project.tree.RoomOrder()) {
    order.append(room);
  }
  info[QStringLiteral("roomorder")] = order;
  return info;
}

}  // namespace model
