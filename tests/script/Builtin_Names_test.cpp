#include "script/Builtin_Names.h"

#include "platform/Platform_RecordingUi.h"

#include <gtest/gtest.h>

#include <map>

namespace script {
namespace {

TEST(BuiltinNames, EveryFunctionOnceWithItsArgumentCount) {
  const CBuiltinNames& names = BuiltinNames();
  ASSERT_EQ(names.FunctionCount(), 1261);
  std::map<std::int32_t, int> perCount;
  for (std::int32_t i = 0; i < names.FunctionCount(); ++i) {
    const QString name = names.FunctionName(i);
    EXPECT_TRUE(IsValidName(name)) << name.toStdString();
    EXPECT_EQ(names.FindFunction(name), i) << name.toStdString() << " is listed twice";
    ++perCount[names.FunctionArgCount(i)];
  }
  const std::map<std::int32_t, int> expected = {
      {-1, 12}, {0, 149}, {1, 466}, {2, 242}, {3, 133}, {4, 67}, {5, 54}, {6, 49}, {7, 29},
      {8, 21},  {9, 15},  {10, 5},  {11, 10}, {12, 3},  {13, 2}, {15, 2}, {16, 2}};
  EXPECT_EQ(perCount, expected);
}

TEST(BuiltinNames, LookupIsExactAndCaseSensitive) {
  const CBuiltinNames& names = BuiltinNames();
  const struct {
    const char* name;
    std::int32_t argcount;
  } found[] = {{"action_move", 2},
               {"action_execute_script", 6},
               {"instance_destroy", 0},
               {"move_random", 2},
               {"show_message", 1},
               {"event_inherited", 0},
               {"draw_sprite_general", 16},
               {"choose", kAnyArgumentCount},
               {"Brightnook_EnableAlphaBlend", 1}};
  for (const auto& f : found) {
    const std::optional<std::int32_t> index = names.FindFunction(QLatin1String(f.name));
    ASSERT_TRUE(index) << f.name;
    EXPECT_EQ(names.FunctionName(*index), QLatin1String(f.name));
    EXPECT_EQ(names.FunctionArgCount(*index), f.argcount) << f.name;
    EXPECT_EQ(BuiltinArgCount(QLatin1String(f.name)), f.argcount) << f.name;
  }
  for (const char* missing : {"Action_move", "action_move ", "begin", "", "action_set_variable"}) {
    EXPECT_FALSE(names.FindFunction(QLatin1String(missing))) << missing;
    EXPECT_FALSE(BuiltinArgCount(QLatin1String(missing))) << missing;
  }
  EXPECT_EQ(names.FunctionArgCount(-1), kNoSuchFunction);
  EXPECT_EQ(names.FunctionArgCount(names.FunctionCount()), kNoSuchFunction);
  EXPECT_EQ(names.FunctionName(names.FunctionCount()), QStringLiteral("non-existing function"));
}

TEST(BuiltinNames, ASecondEntryOfANameIsNeverFound) {
  CBuiltinNames names;
  names.AddFunction(QStringLiteral("twice"), 1);
  names.AddFunction(QStringLiteral("twice"), 3);
  EXPECT_EQ(names.FunctionCount(), 2);
  EXPECT_EQ(names.FindFunction(QStringLiteral("twice")), 0);
}

TEST(BuiltinNames, AFullTableRefusesMore) {
  platform::RecordingUi ui;
  const platform::ScopedUi scoped(ui);
  CBuiltinNames names;
  for (std::int32_t i = 0; i < CBuiltinNames::kMaxFunctions; ++i) {
    names.AddFunction(QStringLiteral("f%1").arg(i), 0);
  }
  EXPECT_TRUE(ui.Messages().isEmpty());
  names.AddFunction(QStringLiteral("one_too_many"), 0);
  EXPECT_EQ(names.FunctionCount(), CBuiltinNames::kMaxFunctions);
  EXPECT_FALSE(names.FindFunction(QStringLiteral("one_too_many")));
  EXPECT_EQ(ui.Messages(),
            QStringList{QStringLiteral("INTERNAL ERROR: Adding too many functions")});
}

TEST(BuiltinNames, ValidNames) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"_", true},
               {"x", true},
               {"Begin", true},
               {"a_1", true},
               {"", false},
               {"1abc", false},
               {"a-b", false},
               {"a b", false},
               {"caf\xc3\xa9", false},
               {"\xc3\xa9t\xc3\xa9", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidName(QString::fromUtf8(c.name)), c.valid) << c.name;
  }
}

}  // namespace
}  // namespace script
