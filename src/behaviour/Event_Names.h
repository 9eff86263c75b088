#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace model {
class CProject;
}

namespace behaviour {

// The twelve event types; the meaning of an event's number depends on its type.
enum TEventType : std::int32_t {
  kEventCreate = 0,
  kEventDestroy = 1,
  kEventAlarm = 2,
  kEventStep = 3,
  kEventCollision = 4,
  kEventKeyboard = 5,
  kEventMouse = 6,
  kEventOther = 7,
  kEventDraw = 8,
  kEventKeyPress = 9,
  kEventKeyRelease = 10,
  kEventTrigger = 11,
};
inline constexpr std::int32_t kEventTypes = 12;

QString KeyName(std::int32_t code);
QString MouseEventName(std::int32_t code);
QString OtherEventName(std::int32_t code);
QString StepPrefix(std::int32_t number);

// Collision and trigger events are named after the project's object or trigger.
// In an object's event list.
QString EventShortName(const model::CProject& project, std::int32_t type, std::int32_t number);
// In hints and the object information.
QString EventLongName(const model::CProject& project, std::int32_t type, std::int32_t number);
// In the reports of the whole-project code check.
QString EventReportName(const model::CProject& project, std::int32_t type, std::int32_t number);

// One entry of the menu that chooses an event's number: an item carrying the number, or a
// submenu. The trigger menu ends in an item that opens the trigger editor instead of choosing.
struct TEventMenuItem {
  QString caption;
  std::int32_t number = 0;
  std::vector<TEventMenuItem> submenu;
  bool editsTriggers = false;

  bool IsSubmenu() const { return !submenu.empty(); }
};

// Whether choosing the type needs a menu; create, destroy and draw are chosen with number 0.
bool EventTypeHasMenu(std::int32_t type);
// The menu of a type's event numbers. Triggers are offered in advanced mode only: an empty menu
// otherwise.
std::vector<TEventMenuItem> EventMenu(const model::CProject& project, std::int32_t type,
                                      bool advancedMode);

}  // namespace behaviour
