/*
 * Tests the names given to events. It checks the separate tables for keys, mouse, other events and
 * step prefixes, then the short, long and report names composed from an event type and number,
 * then the chooser menus built for each type. Each test runs a table of rows, and a failing row
 * prints its codes.
 */
#include "behaviour/Event_Names.h"

#include "model/Project.h"
#include "model/Trigger_Class.h"

#include <gtest/gtest.h>

#include <functional>

namespace behaviour {
namespace {

TEST(EventNames, Tables) {
  struct Case {
    // std::function lets one row table mix the four free name functions.
    std::function<QString(std::int32_t)> name;
    std::int32_t code;
    const char* expected;
  };
  // The table checks both ends of each range and the gaps inside. 108 lies between "Keypad +" and
  // "Keypad /", 12 ends the mouse entries, 35 lies between the two joysticks, and 27 and 58 follow
  // their groups. Negative and out-of-range codes all give "<unknown>".
  const std::vector<Case> cases = {
      {KeyName, 0, "<no key>"},
      {KeyName, 9, "<Tab>"},
      {KeyName, 48, "0-key"},
      {KeyName, 90, "Z-key"},
      {KeyName, 96, "Keypad 0"},
      {KeyName, 105, "Keypad 9"},
      {KeyName, 107, "Keypad +"},
      {KeyName, 108, "<unknown>"},
      {KeyName, 111, "Keypad /"},
      {KeyName, 112, "F1"},
      {KeyName, 123, "F12"},
      {KeyName, 124, "<unknown>"},
      {KeyName, -5, "<unknown>"},
      {KeyName, 47, "<unknown>"},
      {MouseEventName, 0, "Left Button"},
      {MouseEventName, 11, "Mouse Leave"},
      {MouseEventName, 12, "<unknown>"},
      {MouseEventName, 21, "Joystick 1 Button 1"},
      {MouseEventName, 28, "Joystick 1 Button 8"},
      {MouseEventName, 35, "<unknown>"},
      {MouseEventName, 43, "Joystick 2 Button 8"},
      {MouseEventName, 58, "Glob Middle Released"},
      {MouseEventName, 59, "<unknown>"},
      {MouseEventName, 61, "Mouse Wheel Down"},
      {OtherEventName, 9, "No More Health"},
      {OtherEventName, 10, "User Defined 0"},
      {OtherEventName, 26, "User Defined 16"},
      {OtherEventName, 27, "<unknown>"},
      {OtherEventName, 30, "Close Button"},
      {OtherEventName, 47, "Outside View 7"},
      {OtherEventName, 50, "Boundary View 0"},
      {OtherEventName, 58, "<unknown>"},
      {StepPrefix, 0, ""},
      {StepPrefix, 2, "End"},
      {StepPrefix, 3, "<unknown>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.name(c.code), QString::fromLatin1(c.expected)) << c.code;
  }
}

TEST(EventNames, ComposedNames) {
  // The project holds one trigger, named "near", which type 11 names by its index. Number 5 is no
  // trigger and gives "<Deleted>".
  model::CProject project;
  const int trigger = project.triggers.Add();
  project.triggers.Get(trigger)->i_name = QStringLiteral("near");

  struct Case {
    std::int32_t type;
    std::int32_t number;
    const char* shortName;
    const char* longName;
    const char* reportName;
  };
  // StepPrefix(0) is empty, so the short and long names of a plain step start with a space, while
  // the report name drops it. Numbers -1, 99 and -100 for a collision show that only -1 has a name
  // ("self"), and only when no object of that index exists are the others "<undefined>". Types 12
  // and -1 fall outside the table.
  const std::vector<Case> cases = {
      {0, 0, "Create", "Create Event", "Create"},
      {2, 3, "Alarm 3", "Alarm Event for alarm 3", "Alarm 3"},
      {3, 0, " Step", " Step Event", "Step"},
      {3, 1, "Begin Step", "Begin Step Event", "Begin Step"},
      {3, 7, "<unknown> Step", "<unknown> Step Event", "Step"},
      {4, -1, "self", "Collision Event with object self", "Collision self"},
      {4, 99, "<undefined>", "Collision Event with object <undefined>", "Collision <undefined>"},
      {4, -100, "<undefined>", "Collision Event with object <undefined>", "Collision <undefined>"},
      {5, 108, "<unknown>", "Keyboard Event for <unknown> Key", "<unknown>"},
      {6, 60, "Mouse Wheel Up", "Mouse Event for Mouse Wheel Up", "Mouse Wheel Up"},
      {7, 4, "Room Start", "Other Event: Room Start", "Room Start"},
      {8, 0, "Draw", "Draw Event", "Draw"},
      {9, 65, "press A-key", "Key Press Event for A-key Key", "Key Press A-key"},
      {10, 32, "release <Space>", "Key Release Event for <Space> Key", "Key Release <Space>"},
      {11, trigger, "near", "Trigger Event: near", "near"},
      {11, 5, "<Deleted>", "Trigger Event: <Deleted>", "<Deleted>"},
      {12, 0, "<Unknown Event>", "<Unknown Event>", "<unknown>"},
      {-1, 0, "<Unknown Event>", "<Unknown Event>", "<unknown>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.number);
    EXPECT_EQ(EventShortName(project, c.type, c.number), QString::fromLatin1(c.shortName));
    EXPECT_EQ(EventLongName(project, c.type, c.number), QString::fromLatin1(c.longName));
    EXPECT_EQ(EventReportName(project, c.type, c.number), QString::fromLatin1(c.reportName));
  }
}

// Every number a menu offers, depth first.
std::vector<std::int32_t> Numbers(const std::vector<TEventMenuItem>& items) {
  // Flattens nested submenus in order, so counts and positions can be checked without the menu's
  // shape.
  std::vector<std::int32_t> numbers;
  for (const TEventMenuItem& item : items) {
    if (item.IsSubmenu()) {
      const std::vector<std::int32_t> inner = Numbers(item.submenu);
      numbers.insert(numbers.end(), inner.begin(), inner.end());
    } else {
      numbers.push_back(item.number);
    }
  }
  return numbers;
}

TEST(EventNames, ChooserMenus) {
  model::CProject project;
  // Create and Draw have no chooser menu, while the trigger type does.
  EXPECT_FALSE(EventTypeHasMenu(kEventCreate));
  EXPECT_FALSE(EventTypeHasMenu(kEventDraw));
  EXPECT_TRUE(EventTypeHasMenu(kEventTrigger));

  const std::vector<std::int32_t> keys = Numbers(EventMenu(project, kEventKeyPress, false));
  // The sum is 82 keys across seven groups. Code 108 and Tab (9) have names in KeyName but are not
  // offered.
  EXPECT_EQ(keys.size(), 9u + 15u + 10u + 26u + 12u + 8u + 2u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 108), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 9), 0) << "Tab has a name but no item";
  // The last offered key is code 1.
  EXPECT_EQ(keys.back(), 1);

  const std::vector<std::int32_t> other = Numbers(EventMenu(project, kEventOther, false));
  // Other event 25 is offered but 26 is not, even though KeyName-style lookup names 26 "User
  // Defined 16". The last user entry is captioned "User 15".
  EXPECT_EQ(std::count(other.begin(), other.end(), 25), 1);
  EXPECT_EQ(std::count(other.begin(), other.end(), 26), 0);
  const std::vector<TEventMenuItem> otherMenu = EventMenu(project, kEventOther, false);
  EXPECT_EQ(otherMenu.back().submenu.back().caption, QStringLiteral("User 15"));

  // The mouse menu offers 47 numbers in four groups, and the alarm menu ends at "Alarm 11".
  EXPECT_EQ(Numbers(EventMenu(project, kEventMouse, false)).size(), 14u + 9u + 12u + 12u);
  EXPECT_EQ(EventMenu(project, kEventAlarm, false).back().caption, QStringLiteral("Alarm 11"));

  // The project has no objects, so the collision menu has nothing to offer.
  EXPECT_TRUE(EventMenu(project, kEventCollision, false).empty());

  // Triggers are offered only when the third argument is true, and then as one item that opens the
  // trigger editor.
  EXPECT_TRUE(EventMenu(project, kEventTrigger, false).empty());
  const std::vector<TEventMenuItem> triggers = EventMenu(project, kEventTrigger, true);
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_TRUE(triggers[0].editsTriggers);
  EXPECT_EQ(triggers[0].caption, QStringLiteral("Add/Modify Triggers..."));
}

}  // namespace
}  // namespace behaviour
