/*
 * Names events for the editor by their type and number, in short, long and report forms. Key,
 * mouse and other codes are named from small fixed tables first, then from numeric ranges.
 * Collision and trigger numbers are indices into the project's object and trigger lists. EventMenu
 * builds each type's nested choice menu with the same naming functions, so menu captions match
 * event names. Codes that no table or range covers come out as "<unknown>".
 */
#include "behaviour/Event_Names.h"

#include "model/Project.h"

#include <algorithm>
#include <array>
#include <utility>

namespace behaviour {

namespace {

QString Unknown() {
  return QStringLiteral("<unknown>");
}

// Codes named by a fixed text; looked up in small tables rather than sized by any code.
template <std::size_t N>
QString Lookup(const std::array<std::pair<std::int32_t, const char*>, N>& table,
               std::int32_t code) {
  for (const auto& [key, name] : table) {
    if (key == code) {
      return QString::fromLatin1(name);
    }
  }
  return QString();
}

constexpr std::array<std::pair<std::int32_t, const char*>, 20> kKeys = {{
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},     {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"}, {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},   {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"}, {46, "<Delete>"},
}};

// 108 has no entry here, so KeyName(108) falls through to "<unknown>", and KeyMenu leaves it out.
constexpr std::array<std::pair<std::int32_t, const char*>, 5> kKeypadSigns = {{
    {106, "Keypad *"},
    {107, "Keypad +"},
    {109, "Keypad -"},
    {110, "Keypad ."},
    {111, "Keypad /"},
}};

// The gaps in this table are filled by ranges in MouseEventName: 21..28 and 36..43 for joystick
// buttons.
constexpr std::array<std::pair<std::int32_t, const char*>, 31> kMouse = {{
    {0, "Left Button"},           {1, "Right Button"},
    {2, "Middle Button"},         {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},
    {6, "Middle Pressed"},        {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},
    {10, "Mouse Enter"},          {11, "Mouse Leave"},
    {16, "Joystick 1 Left"},      {17, "Joystick 1 Right"},
    {18, "Joystick 1 Up"},        {19, "Joystick 1 Down"},
    {31, "Joystick 2 Left"},      {32, "Joystick 2 Right"},
    {33, "Joystick 2 Up"},        {34, "Joystick 2 Down"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},
    {52, "Glob Middle Button"},   {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"},
    {56, "Glob Left Released"},   {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},
    {61, "Mouse Wheel Down"},
}};

// Codes 10..26, 40..47 and 50..57 are named by ranges in OtherEventName instead.
constexpr std::array<std::pair<std::int32_t, const char*>, 11> kOther = {{
    {0, "Outside Room"},
    {1, "Intersect Boundary"},
    {2, "Game Start"},
    {3, "Game End"},
    {4, "Room Start"},
    {5, "Room End"},
    {6, "No More Lives"},
    {7, "Animation End"},
    {8, "End Of Path"},
    {9, "No More Health"},
    {30, "Close Button"},
}};

QString Numbered(const char* prefix, std::int32_t n) {
  return QString::fromLatin1(prefix) + QString::number(n);
}

QString ObjectName(const model::CProject& project, std::int32_t index) {
  return project.objects.NameOf(index);
}

QString TriggerName(const model::CProject& project, std::int32_t index) {
  return project.triggers.NameOf(index);
}

TEventMenuItem Item(QString caption, std::int32_t number) {
  TEventMenuItem item;
  item.caption = std::move(caption);
  item.number = number;
  return item;
}

// A submenu item carries children in place of a number of its own.
TEventMenuItem Submenu(QString caption, std::vector<TEventMenuItem> items) {
  TEventMenuItem item;
  item.caption = std::move(caption);
  item.submenu = std::move(items);
  return item;
}

// Items for the codes first..last named by `name`, leaving out those in `skip`.
template <typename Name>
std::vector<TEventMenuItem> Range(std::int32_t first, std::int32_t last, Name name,
                                  std::initializer_list<std::int32_t> skip = {}) {
  std::vector<TEventMenuItem> items;
  for (std::int32_t code = first; code <= last; ++code) {
    if (std::find(skip.begin(), skip.end(), code) == skip.end()) {
      items.push_back(Item(name(code), code));
    }
  }
  return items;
}

template <typename... Lists>
std::vector<TEventMenuItem> Joined(Lists... lists) {
  std::vector<TEventMenuItem> all;
  (all.insert(all.end(), lists.begin(), lists.end()), ...);
  return all;
}

std::vector<TEventMenuItem> KeyMenu() {
  std::vector<TEventMenuItem> items;
  // Left, Right, Up, Down, Ctrl, Alt, Shift, Space and Enter come first, by the names in kKeys.
  for (const std::int32_t code : {37, 39, 38, 40, 17, 18, 16, 32, 13}) {
    items.push_back(Item(KeyName(code), code));
  }
  // Keypad digits and signs 96..111, without 108, which has no name.
  items.push_back(Submenu(QStringLiteral("Keypad"), Range(96, 111, KeyName, {108})));
  items.push_back(Submenu(QStringLiteral("Digits"), Range(48, 57, KeyName)));
  items.push_back(Submenu(QStringLiteral("Letters"), Range(65, 90, KeyName)));
  items.push_back(Submenu(QStringLiteral("Function keys"), Range(112, 123, KeyName)));
  std::vector<TEventMenuItem> others;
  for (const std::int32_t code : {8, 27, 36, 35, 33, 34, 46, 45}) {
    others.push_back(Item(KeyName(code), code));
  }
  items.push_back(Submenu(QStringLiteral("Others"), std::move(others)));
  items.push_back(Item(QStringLiteral("<No key>"), 0));
  items.push_back(Item(QStringLiteral("<Any key>"), 1));
  return items;
}

std::vector<TEventMenuItem> MouseMenu() {
  // The plain buttons, enter and leave come first, then the two wheel codes; the joystick submenus
  // join direction codes with their button ranges.
  std::vector<TEventMenuItem> items =
      Joined(Range(0, 11, MouseEventName), Range(60, 61, MouseEventName));
  items.push_back(Submenu(QStringLiteral("Global mouse"), Range(50, 58, MouseEventName)));
  items.push_back(Submenu(QStringLiteral("Joystick 1"),
                          Joined(Range(16, 19, MouseEventName), Range(21, 28, MouseEventName))));
  items.push_back(Submenu(QStringLiteral("Joystick 2"),
                          Joined(Range(31, 34, MouseEventName), Range(36, 43, MouseEventName))));
  return items;
}

std::vector<TEventMenuItem> OtherMenu() {
  // Outside Room and Intersect Boundary come first, then the Views submenu, then 2..9 and the
  // close button, then the user events.
  std::vector<TEventMenuItem> items = Range(0, 1, OtherEventName);
  items.push_back(Submenu(QStringLiteral("Views"),
                          Joined(Range(40, 47, OtherEventName), Range(50, 57, OtherEventName))));
  const std::vector<TEventMenuItem> rest =
      Joined(Range(2, 9, OtherEventName), Range(30, 30, OtherEventName));
  items.insert(items.end(), rest.begin(), rest.end());
  // Offers 10..25 as "User 0" to "User 15". These captions are built here rather than by
  // OtherEventName, which calls the same codes "User Defined n".
  items.push_back(Submenu(QStringLiteral("User defined"), Range(10, 25, [](std::int32_t code) {
                            return Numbered("User ", code - 10);
                          })));
  return items;
}

}  // namespace

QString KeyName(std::int32_t code) {
  // The fixed names are checked first, so 8 to 46 never reach the range tests below.
  if (const QString fixed = Lookup(kKeys, code); !fixed.isEmpty()) {
    return fixed;
  }
  if (code >= 48 && code <= 57) {
    // Digits and letters are named by their own character, so 65 gives "A-key" and 48 gives
    // "0-key".
    return QString(QChar(code)) + QStringLiteral("-key");
  }
  if (code >= 65 && code <= 90) {
    return QString(QChar(code)) + QStringLiteral("-key");
  }
  if (code >= 96 && code <= 105) {
    // 100 gives "Keypad 4".
    return Numbered("Keypad ", code - 96);
  }
  if (const QString sign = Lookup(kKeypadSigns, code); !sign.isEmpty()) {
    return sign;
  }
  if (code >= 112 && code <= 123) {
    // Function keys count from 1, so 112 gives "F1" and 123 gives "F12".
    return Numbered("F", code - 111);
  }
  return Unknown();
}

QString MouseEventName(std::int32_t code) {
  if (const QString fixed = Lookup(kMouse, code); !fixed.isEmpty()) {
    return fixed;
  }
  if (code >= 21 && code <= 28) {
    // 23 gives "Joystick 1 Button 3", and 36 below gives "Joystick 2 Button 1".
    return Numbered("Joystick 1 Button ", code - 20);
  }
  if (code >= 36 && code <= 43) {
    return Numbered("Joystick 2 Button ", code - 35);
  }
  return Unknown();
}

QString OtherEventName(std::int32_t code) {
  if (const QString fixed = Lookup(kOther, code); !fixed.isEmpty()) {
    return fixed;
  }
  if (code >= 10 && code <= 26) {
    // 12 gives "User Defined 2"; 42 below gives "Outside View 2" and 51 gives "Boundary View 1".
    return Numbered("User Defined ", code - 10);
  }
  if (code >= 40 && code <= 47) {
    return Numbered("Outside View ", code - 40);
  }
  if (code >= 50 && code <= 57) {
    return Numbered("Boundary View ", code - 50);
  }
  return Unknown();
}

// Number 0 gives an empty prefix, so the short and long step names then start with the blank
// before "Step".
QString StepPrefix(std::int32_t number) {
  switch (number) {
    case 0:
      return QString();
    case 1:
      return QStringLiteral("Begin");
    case 2:
      return QStringLiteral("End");
    default:
      return Unknown();
  }
}

QString EventShortName(const model::CProject& project, std::int32_t type, std::int32_t number) {
  switch (type) {
    case kEventCreate:
      return QStringLiteral("Create");
    case kEventDestroy:
      return QStringLiteral("Destroy");
    case kEventAlarm:
      return Numbered("Alarm ", number);
    case kEventStep:
      return StepPrefix(number) + QStringLiteral(" Step");
    case kEventCollision:
      // The number is an object index; its name comes from the project's object list.
      return ObjectName(project, number);
    case kEventKeyboard:
      return KeyName(number);
    case kEventMouse:
      return MouseEventName(number);
    case kEventOther:
      return OtherEventName(number);
    case kEventDraw:
      return QStringLiteral("Draw");
    case kEventKeyPress:
      return QStringLiteral("press ") + KeyName(number);
    case kEventKeyRelease:
      return QStringLiteral("release ") + KeyName(number);
    case kEventTrigger:
      return TriggerName(project, number);
    default:
      return QStringLiteral("<Unknown Event>");
  }
}

QString EventLongName(const model::CProject& project, std::int32_t type, std::int32_t number) {
  switch (type) {
    case kEventCreate:
      return QStringLiteral("Create Event");
    case kEventDestroy:
      return QStringLiteral("Destroy Event");
    case kEventAlarm:
      return Numbered("Alarm Event for alarm ", number);
    case kEventStep:
      return StepPrefix(number) + QStringLiteral(" Step Event");
    case kEventCollision:
      return QStringLiteral("Collision Event with object ") + ObjectName(project, number);
    case kEventKeyboard:
      return QStringLiteral("Keyboard Event for ") + KeyName(number) + QStringLiteral(" Key");
    case kEventMouse:
      return QStringLiteral("Mouse Event for ") + MouseEventName(number);
    case kEventOther:
      return QStringLiteral("Other Event: ") + OtherEventName(number);
    case kEventDraw:
      return QStringLiteral("Draw Event");
    case kEventKeyPress:
      return QStringLiteral("Key Press Event for ") + KeyName(number) + QStringLiteral(" Key");
    case kEventKeyRelease:
      return QStringLiteral("Key Release Event for ") + KeyName(number) + QStringLiteral(" Key");
    case kEventTrigger:
      return QStringLiteral("Trigger Event: ") + TriggerName(project, number);
    default:
      return QStringLiteral("<Unknown Event>");
  }
}

QString EventReportName(const model::CProject& project, std::int32_t type, std::int32_t number) {
  switch (type) {
    case kEventCreate:
    case kEventDestroy:
    case kEventAlarm:
    case kEventDraw:
      return EventShortName(project, type, number);
    case kEventStep:
      // Only 1 and 2 get a prefix; 0 and any other number give plain "Step" rather than a prefix
      // or "<unknown>".
      return number == 1 || number == 2 ? StepPrefix(number) + QStringLiteral(" Step")
                                        : QStringLiteral("Step");
    case kEventCollision:
      return QStringLiteral("Collision ") + ObjectName(project, number);
    case kEventKeyboard:
      return KeyName(number);
    case kEventMouse:
      return MouseEventName(number);
    case kEventOther:
      return OtherEventName(number);
    case kEventKeyPress:
      return QStringLiteral("Key Press ") + KeyName(number);
    case kEventKeyRelease:
      return QStringLiteral("Key Release ") + KeyName(number);
    case kEventTrigger:
      return TriggerName(project, number);
    default:
      return Unknown();
  }
}

// Create, Destroy and Draw have no numbers to choose; types outside 0..kEventTypes - 1 have no
// menu either.
bool EventTypeHasMenu(std::int32_t type) {
  return type != kEventCreate && type != kEventDestroy && type != kEventDraw && type >= 0 &&
         type < kEventTypes;
}

std::vector<TEventMenuItem> EventMenu(const model::CProject& project, std::int32_t type,
                                      bool advancedMode) {
  switch (type) {
    case kEventAlarm:
      // Alarms 0..11.
      return Range(0, 11, [](std::int32_t n) { return Numbered("Alarm ", n); });
    case kEventStep:
      return {Item(QStringLiteral("Step"), 0), Item(QStringLiteral("Begin Step"), 1),
              Item(QStringLiteral("End Step"), 2)};
    case kEventCollision: {
      std::vector<TEventMenuItem> items;
      // Only existing objects are listed, each numbered by its list index, so deleted slots leave
      // gaps in the numbers.
      for (int i = 0; i < project.objects.Count(); ++i) {
        if (project.objects.Exists(i)) {
          items.push_back(Item(project.objects.NameOf(i), i));
        }
      }
      return items;
    }
    case kEventKeyboard:
    case kEventKeyPress:
    case kEventKeyRelease:
      return KeyMenu();
    case kEventMouse:
      return MouseMenu();
    case kEventOther:
      return OtherMenu();
    case kEventTrigger: {
      // Outside advanced mode, trigger events get an empty menu even though EventTypeHasMenu
      // reports one.
      if (!advancedMode) {
        return {};
      }
      std::vector<TEventMenuItem> items;
      for (int i = 0; i < project.triggers.Count(); ++i) {
        if (project.triggers.Exists(i)) {
          items.push_back(Item(project.triggers.NameOf(i), i));
        }
      }
      // -1 together with `editsTriggers` marks the editing entry apart from any trigger index.
      TEventMenuItem edit = Item(QStringLiteral("Add/Modify Triggers..."), -1);
      edit.editsTriggers = true;
      items.push_back(std::move(edit));
      return items;
    }
    default:
      return {};
  }
}

}  // namespace behaviour
