/*
 * Checks the built-in script names that BuiltinNames() returns and CBuiltinNames builds by
 * registration. Functions are registered group by group from FunctionGroups(), so their indexes
 * run through the groups in order, and a lookup returns a name's first index. An index outside a
 * table gives a fixed text, and a table that is full refuses more entries, reporting through the
 * current Ui, which the tests catch with a RecordingUi. The variable, constant and keyword tables
 * are checked for size, sample positions, and valid, unique names.
 */
#include "script/Builtin_Names.h"

#include "platform/Platform_RecordingUi.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace script {
namespace {

// Each group's size and first name are fixed, and the running index must match the registry for
// each function, which ties FunctionName and FunctionArgCount to registration order. The sizes add
// up to 1265.
TEST(BuiltinNames, FunctionsAreRegisteredInTheirGroups) {
  const struct {
    const char* first;
    std::size_t size;
  } expected[kFunctionGroupCount] = {{"action_move", 127},
                                     {"move_random", 82},
                                     {"is_real", 71},
                                     {"display_get_width", 208},
                                     {"d3d_start", 76},
                                     {"sound_play", 42},
                                     {"splash_set_caption", 100},
                                     {"file_bin_open", 79},
                                     {"sprite_name", 159},
                                     {"event_inherited", 97},
                                     {"mplay_init_ipx", 29},
                                     {"part_type_create", 82},
                                     {"ds_set_precision", 110},
                                     {"Brightnook_GetPlatform", 3}};
  const CBuiltinNames& names = BuiltinNames();
  std::int32_t index = 0;
  for (std::size_t g = 0; g < kFunctionGroupCount; ++g) {
    const RFunctionGroup& group = FunctionGroups()[g];
    SCOPED_TRACE(group.caption);
    ASSERT_EQ(group.functions.size(), expected[g].size);
    EXPECT_STREQ(group.functions.front().name, expected[g].first);
    for (const RBuiltinFunction& function : group.functions) {
      EXPECT_EQ(names.FunctionName(index), QLatin1String(function.name)) << index;
      EXPECT_EQ(names.FunctionArgCount(index), function.argcount) << function.name;
      ++index;
    }
  }
  EXPECT_EQ(index, 1265);
  EXPECT_EQ(names.FunctionCount(), 1265);
  const auto platformGroup = FunctionGroups().back().functions;
  EXPECT_STREQ(platformGroup[1].name, "Brightnook_GetDevice");
  EXPECT_STREQ(platformGroup[2].name, "Brightnook_EnableAlphaBlend");
}

// Each prefix family must sit wholly in one group; effect_ names share group 11 with the part_
// names.
TEST(BuiltinNames, EachFamilyOfFunctionsLivesInItsOwnGroup) {
  const struct {
    const char* prefix;
    std::size_t group;
  } families[] = {{"action_", 0}, {"d3d_", 4},     {"mplay_", 10},
                  {"part_", 11},  {"effect_", 11}, {"ds_", 12}};
  for (std::size_t g = 0; g < kFunctionGroupCount; ++g) {
    for (const RBuiltinFunction& function : FunctionGroups()[g].functions) {
      for (const auto& family : families) {
        if (QLatin1String(function.name).startsWith(QLatin1String(family.prefix))) {
          EXPECT_EQ(g, family.group) << function.name;
        }
      }
    }
  }
}

// The 1265 entries hold 1261 distinct names because four names appear twice with equal argument
// counts, and FindFunction returns the earlier index of each pair.
TEST(BuiltinNames, FourFunctionsAreRegisteredTwiceAndFoundByTheirFirstEntry) {
  const CBuiltinNames& names = BuiltinNames();
  std::map<QString, std::vector<std::int32_t>> entries;
  for (std::int32_t i = 0; i < names.FunctionCount(); ++i) {
    entries[names.FunctionName(i)].push_back(i);
  }
  EXPECT_EQ(entries.size(), 1261u);
  std::set<QString> twice;
  for (const auto& [name, indexes] : entries) {
    if (indexes.size() == 1) {
      continue;
    }
    twice.insert(name);
    ASSERT_EQ(indexes.size(), 2u) << name.toStdString();
    EXPECT_EQ(names.FunctionArgCount(indexes[0]), names.FunctionArgCount(indexes[1]))
        << name.toStdString();
    EXPECT_EQ(names.FindFunction(name), indexes[0]) << name.toStdString();
  }
  const std::set<QString> expected = {QStringLiteral("move_random"), QStringLiteral("show_message"),
                                      QStringLiteral("show_question"),
                                      QStringLiteral("event_inherited")};
  EXPECT_EQ(twice, expected);
}

// Only each name's first entry is counted, so the four repeats are not counted twice and the
// counts sum to 1261.
TEST(BuiltinNames, EveryDistinctFunctionWithItsArgumentCount) {
  const CBuiltinNames& names = BuiltinNames();
  std::map<std::int32_t, int> perCount;
  for (std::int32_t i = 0; i < names.FunctionCount(); ++i) {
    const QString name = names.FunctionName(i);
    EXPECT_TRUE(IsValidName(name)) << name.toStdString();
    if (names.FindFunction(name) == i) {
      ++perCount[names.FunctionArgCount(i)];
    }
  }
  const std::map<std::int32_t, int> expected = {
      {-1, 12}, {0, 149}, {1, 466}, {2, 242}, {3, 133}, {4, 67}, {5, 54}, {6, 49}, {7, 29},
      {8, 21},  {9, 15},  {10, 5},  {11, 10}, {12, 3},  {13, 2}, {15, 2}, {16, 2}};
  EXPECT_EQ(perCount, expected);
}

// Matching is exact: a change of case or a trailing blank fails, and keywords or unknown names are
// not functions. FunctionArgCount for an index outside 0 to FunctionCount() - 1 gives
// kNoSuchFunction.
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
    const std::optional<std::int32_t> index = names.FindFunction(QString::fromLatin1(f.name));
    ASSERT_TRUE(index) << f.name;
    EXPECT_TRUE(names.IsBuiltinFunction(QString::fromLatin1(f.name))) << f.name;
    EXPECT_EQ(names.FunctionName(*index), QLatin1String(f.name));
    EXPECT_EQ(names.FunctionArgCount(*index), f.argcount) << f.name;
    EXPECT_EQ(BuiltinArgCount(QString::fromLatin1(f.name)), f.argcount) << f.name;
  }
  for (const char* missing : {"Action_move", "action_move ", "begin", "", "action_set_variable"}) {
    EXPECT_FALSE(names.FindFunction(QString::fromLatin1(missing))) << missing;
    EXPECT_FALSE(names.IsBuiltinFunction(QString::fromLatin1(missing))) << missing;
    EXPECT_FALSE(BuiltinArgCount(QString::fromLatin1(missing))) << missing;
  }
  EXPECT_EQ(names.FunctionArgCount(-1), kNoSuchFunction);
  EXPECT_EQ(names.FunctionArgCount(names.FunctionCount()), kNoSuchFunction);
}

// A fresh CBuiltinNames starts empty. A repeated name still takes a new index, but lookup keeps
// the first one.
TEST(BuiltinNames, ASecondEntryOfANameIsNeverFound) {
  CBuiltinNames names;
  names.AddFunction(QStringLiteral("twice"), 1);
  names.AddFunction(QStringLiteral("twice"), 3);
  EXPECT_EQ(names.FunctionCount(), 2);
  EXPECT_EQ(names.FindFunction(QStringLiteral("twice")), 0);
}

using CountOf = std::int32_t (CBuiltinNames::*)() const;
using NameAt = QString (CBuiltinNames::*)(std::int32_t) const;
using Holds = bool (CBuiltinNames::*)(QStringView) const;

// Member pointers let one loop check each table: its size, the names at sample indexes, and that
// each name is valid, accepted by the table's own test and listed once.
TEST(BuiltinNames, TheOtherTablesInRegistrationOrder) {
  const struct {
    const char* table;
    CountOf count;
    NameAt name;
    Holds holds;
    std::int32_t size;
    std::map<std::int32_t, const char*> spots;
  } tables[] = {
      {"global variables",
       &CBuiltinNames::GlobalVariableCount,
       &CBuiltinNames::GlobalVariableName,
       &CBuiltinNames::IsGlobalVariable,
       109,
       {{0, "argument_relative"},
        {2, "argument0"},
        {19, "room"},
        {89, "current_time"},
        {108, "display_aa"}}},
      {"local variables",
       &CBuiltinNames::LocalVariableCount,
       &CBuiltinNames::LocalVariableName,
       &CBuiltinNames::IsLocalVariable,
       51,
       {{0, "x"}, {14, "id"}, {43, "path_scale"}, {50, "timeline_loop"}}},
      {"constants",
       &CBuiltinNames::ConstantCount,
       &CBuiltinNames::ConstantName,
       &CBuiltinNames::IsBuiltinConstant,
       320,
       {{0, "self"},
        {6, "true"},
        {28, "c_red"},
        {91, "vk_f1"},
        {195, "ev_user0"},
        {319, "OEM_CHARSET"}}},
      {"keywords",
       &CBuiltinNames::KeywordCount,
       &CBuiltinNames::KeywordName,
       &CBuiltinNames::IsKeyword,
       32,
       {{0, "begin"}, {16, "xor"}, {21, "self"}, {31, "globalvar"}}},
  };
  const CBuiltinNames& names = BuiltinNames();
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    ASSERT_EQ((names.*t.count)(), t.size);
    for (const auto& [index, name] : t.spots) {
      EXPECT_EQ((names.*t.name)(index), QLatin1String(name)) << index;
    }
    std::set<QString> seen;
    for (std::int32_t i = 0; i < t.size; ++i) {
      const QString name = (names.*t.name)(i);
      EXPECT_TRUE(IsValidName(name)) << name.toStdString();
      EXPECT_TRUE((names.*t.holds)(name)) << name.toStdString();
      EXPECT_TRUE(seen.insert(name).second) << name.toStdString() << " is listed twice";
    }
  }
}

// The indexes -1, the count and 100000 all give the table's fixed text. Functions and variables
// give a phrase, while constants and keywords give a null QString.
TEST(BuiltinNames, IndexesOutsideATableGiveAFixedText) {
  const CBuiltinNames& names = BuiltinNames();
  const struct {
    const char* table;
    CountOf count;
    NameAt name;
    QString outside;
  } tables[] = {
      {"functions", &CBuiltinNames::FunctionCount, &CBuiltinNames::FunctionName,
       QStringLiteral("non-existing function")},
      {"global variables", &CBuiltinNames::GlobalVariableCount, &CBuiltinNames::GlobalVariableName,
       QStringLiteral("non-existing variable")},
      {"local variables", &CBuiltinNames::LocalVariableCount, &CBuiltinNames::LocalVariableName,
       QStringLiteral("non-existing variable")},
      {"constants", &CBuiltinNames::ConstantCount, &CBuiltinNames::ConstantName, QString()},
      {"keywords", &CBuiltinNames::KeywordCount, &CBuiltinNames::KeywordName, QString()},
  };
  for (const auto& t : tables) {
    for (const std::int32_t index : {-1, (names.*t.count)(), 100000}) {
      EXPECT_EQ((names.*t.name)(index), t.outside) << t.table << " " << index;
    }
  }
}

// Each table is a separate set, so a name can be in two: self is both a constant and a keyword,
// and path_scale is both a function and a local variable. Each lookup is case-sensitive.
TEST(BuiltinNames, MembershipIsExactAndANameMayBeInTwoTables) {
  const struct {
    const char* name;
    bool function, global, local, constant, keyword;
  } cases[] = {
      {"path_scale", true, false, true, false, false}, {"self", false, false, false, true, true},
      {"other", false, false, false, true, true},      {"all", false, false, false, true, true},
      {"noone", false, false, false, true, true},      {"global", false, false, false, true, true},
      {"local", false, false, false, true, true},      {"begin", false, false, false, false, true},
      {"Begin", false, false, false, false, false},    {"BEGIN", false, false, false, false, false},
      {"Self", false, false, false, false, false},     {"room", false, true, false, false, false},
      {"x", false, false, true, false, false},         {"X", false, false, false, false, false},
      {"c_red", false, false, false, true, false},     {"C_RED", false, false, false, false, false},
      {"draw_text", true, false, false, false, false}, {"", false, false, false, false, false},
  };
  const CBuiltinNames& names = BuiltinNames();
  for (const auto& c : cases) {
    const QString name = QLatin1String(c.name);
    EXPECT_EQ(names.IsBuiltinFunction(name), c.function) << c.name;
    EXPECT_EQ(names.IsGlobalVariable(name), c.global) << c.name;
    EXPECT_EQ(names.IsLocalVariable(name), c.local) << c.name;
    EXPECT_EQ(names.IsBuiltinConstant(name), c.constant) << c.name;
    EXPECT_EQ(names.IsKeyword(name), c.keyword) << c.name;
  }
}

// A fresh table takes exactly its limit without any message. The next add is refused, leaves the
// count at the limit, and reports one error through the current Ui.
TEST(BuiltinNames, AFullTableRefusesMore) {
  const struct {
    const char* table;
    std::int32_t limit;
    void (*add)(CBuiltinNames&, const QString&);
    CountOf count;
    Holds holds;
    const char* message;
  } tables[] = {
      {"functions", CBuiltinNames::kMaxFunctions,
       [](CBuiltinNames& names, const QString& name) { names.AddFunction(name, 0); },
       &CBuiltinNames::FunctionCount, &CBuiltinNames::IsBuiltinFunction,
       "INTERNAL ERROR: Adding too many functions"},
      {"global variables", CBuiltinNames::kMaxVariables,
       [](CBuiltinNames& names, const QString& name) { names.AddGlobalVariable(name); },
       &CBuiltinNames::GlobalVariableCount, &CBuiltinNames::IsGlobalVariable,
       "INTERNAL ERROR: Adding too many global variables"},
      {"local variables", CBuiltinNames::kMaxVariables,
       [](CBuiltinNames& names, const QString& name) { names.AddLocalVariable(name); },
       &CBuiltinNames::LocalVariableCount, &CBuiltinNames::IsLocalVariable,
       "INTERNAL ERROR: Adding too many local variables"},
  };
  EXPECT_EQ(CBuiltinNames::kMaxFunctions, 2000);
  EXPECT_EQ(CBuiltinNames::kMaxVariables, 1000);
  for (const auto& t : tables) {
    SCOPED_TRACE(t.table);
    platform::RecordingUi ui;
    const platform::ScopedUi scoped(ui);
    CBuiltinNames names;
    for (std::int32_t i = 0; i < t.limit; ++i) {
      t.add(names, QStringLiteral("n%1").arg(i));
    }
    EXPECT_TRUE(ui.Messages().isEmpty());
    t.add(names, QStringLiteral("one_too_many"));
    EXPECT_EQ((names.*t.count)(), t.limit);
    EXPECT_FALSE((names.*t.holds)(QStringLiteral("one_too_many")));
    EXPECT_EQ(ui.Messages(), QStringList{QLatin1String(t.message)});
  }
}

// The constant table has no such limit: kMaxFunctions + 1 constants go in without a message.
TEST(BuiltinNames, TheConstantTableGrowsAsNeeded) {
  platform::RecordingUi ui;
  const platform::ScopedUi scoped(ui);
  CBuiltinNames names;
  for (std::int32_t i = 0; i <= CBuiltinNames::kMaxFunctions; ++i) {
    names.AddConstant(QStringLiteral("c%1").arg(i));
  }
  EXPECT_EQ(names.ConstantCount(), CBuiltinNames::kMaxFunctions + 1);
  EXPECT_EQ(names.ConstantName(CBuiltinNames::kMaxFunctions),
            QStringLiteral("c%1").arg(CBuiltinNames::kMaxFunctions));
  EXPECT_TRUE(ui.Messages().isEmpty());
}

// A name starts with a letter or underscore and continues with letters, digits or underscores.
// Accented letters fail, so only ASCII letters count.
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
