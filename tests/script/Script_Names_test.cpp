/*
 * Tests CProjectNames, the name lookup the checker uses over a project: which function a name
 * means, how many arguments it takes, and whether a name is a value or a constant. Lookups search
 * built-ins, then the project's scripts, then the extension names installed globally with
 * SetExtensionNames. The last test shows that every lookup reads the project as it is at that
 * moment.
 */
#include "script/Script_Names.h"

#include "model/Project.h"
#include "script/Builtin_Names.h"

#include <gtest/gtest.h>

#include <map>

namespace script {
namespace {

// A package in use with one function and one constant.
class TPackageNames final : public IExtensionNames {
 public:
  // Both names map to the same extension id 7. Every other name is no package function.
  std::optional<std::int32_t> FindFunction(const QString& name) const override {
    if (name == QLatin1String("pkg_call") || name == QLatin1String("shared_name")) {
      return 7;
    }
    return std::nullopt;
  }
  // Only id 7 is known. The -100 for other ids just gives a value no test expects.
  std::int32_t FunctionArgCount(std::int32_t id) const override { return id == 7 ? 3 : -100; }
  bool IsConstant(const QString& name) const override { return name == QLatin1String("PKG_MAX"); }
  QString FunctionHelp(std::int32_t) const override { return {}; }
  QStringList HelpLines() const override { return {}; }
  QStringList ConstantNames() const override { return {}; }
};

// Holds two scripts named "scr_move" at indices 0 and 1, and a script named like a built-in
// function at index 2.
class ProjectNamesTest : public ::testing::Test {
 protected:
  ProjectNamesTest() {
    Name(m_project.sprites, "spr_player");
    Name(m_project.sounds, "snd_jump");
    Name(m_project.scripts, "scr_move");
    Name(m_project.scripts, "scr_move");         // a second script of the same name
    Name(m_project.scripts, "instance_create");  // named like a built-in function
    Name(m_project.rooms, "rm_first");
    const int trigger = m_project.triggers.Add();
    m_project.triggers.Get(trigger)->i_constname = QStringLiteral("tr_ready");
    m_project.constants.Append(QStringLiteral("MAX_LIVES"), QStringLiteral("3"));
  }
  // The extension names are global state, so every test puts them back to none. Otherwise a
  // package installed in one test would leak into the next.
  ~ProjectNamesTest() override { SetExtensionNames(nullptr); }

  static void Name(model::CResourceList& list, const char* name) {
    list.SetName(list.Add(), QString::fromLatin1(name));
  }

  model::CProject m_project;
  // Declared after m_project, so it is built from an already constructed project.
  CProjectNames m_names{m_project};
};

TEST_F(ProjectNamesTest, FunctionsAreBuiltInsThenScriptsThenPackages) {
  using Kind = RFunctionId::Kind;
  const std::optional<RFunctionId> builtin =
      m_names.FindFunction(QStringLiteral("instance_create"));
  ASSERT_TRUE(builtin);
  EXPECT_EQ(builtin->kind, Kind::Builtin) << "the built-in table is searched first";
  // A built-in's identifier is its plain table index. Scripts and extensions are offset, as the
  // next lines show.
  EXPECT_EQ(builtin->Identifier(), builtin->index);
  EXPECT_EQ(m_names.FunctionArgCount(*builtin), 3);

  // The lowest index of the name, with its kind and stored number.
  EXPECT_EQ(m_names.FindFunction(QStringLiteral("scr_move")), (RFunctionId{Kind::Script, 0}));
  // Script identifiers are 100000 plus the index: index 4 gives 100004.
  EXPECT_EQ((RFunctionId{Kind::Script, 4}).Identifier(), 100004);
  EXPECT_EQ(m_names.FunctionArgCount({Kind::Script, 0}), kAnyArgumentCount);
  // IsFunctionName covers built-in and package functions only. A script name found by FindFunction
  // still answers false here.
  EXPECT_FALSE(m_names.IsFunctionName(QStringLiteral("scr_move"))) << "scripts are no functions";

  // Without packages, no extension names; with one in use, its function after the scripts.
  EXPECT_FALSE(m_names.FindFunction(QStringLiteral("pkg_call")));
  const TPackageNames package;
  SetExtensionNames(&package);
  EXPECT_EQ(m_names.FindFunction(QStringLiteral("pkg_call")), (RFunctionId{Kind::Extension, 7}));
  // Extension identifiers are 500000 plus the package id: id 7 gives 500007.
  EXPECT_EQ((RFunctionId{Kind::Extension, 7}).Identifier(), 500007);
  EXPECT_EQ(m_names.FunctionArgCount({Kind::Extension, 7}), 3);
  EXPECT_TRUE(m_names.IsFunctionName(QStringLiteral("pkg_call")));
  EXPECT_TRUE(m_names.IsFunctionName(QStringLiteral("instance_create")));

  // Exact and case-sensitive; nothing for unknown or deleted names.
  for (const char* missing : {"Scr_move", "scr_move ", "", "nothing_here"}) {
    EXPECT_FALSE(m_names.FindFunction(QString::fromLatin1(missing))) << missing;
  }
  // An index outside the built-in table yields kNoSuchFunction instead of a count.
  EXPECT_EQ(m_names.FunctionArgCount({Kind::Builtin, -1}), kNoSuchFunction);
}

TEST_F(ProjectNamesTest, ValuesAndConstants) {
  const TPackageNames package;
  SetExtensionNames(&package);
  // "value" means usable as a value, like a resource or trigger constant name. Project constants
  // such as MAX_LIVES are constants but not values. Built-in and package constants are both.
  const struct {
    const char* name;
    bool value;
    bool constant;
  } cases[] = {
      {"spr_player", true, false}, {"snd_jump", true, false},        {"scr_move", true, false},
      {"rm_first", true, false},   {"tr_ready", true, false},        {"MAX_LIVES", false, true},
      {"c_red", true, true},       {"PKG_MAX", true, true},          {"Spr_player", false, false},
      {"x", false, false},         {"instance_create", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_names.IsValueName(QString::fromLatin1(c.name)), c.value);
    EXPECT_EQ(m_names.IsConstantName(QString::fromLatin1(c.name)), c.constant);
  }
}

TEST_F(ProjectNamesTest, EveryChangeOfANameShowsAtTheNextLookup) {
  ASSERT_TRUE(m_names.IsValueName(QStringLiteral("spr_player")));
  m_project.sprites.SetName(0, QStringLiteral("spr_hero"));
  EXPECT_FALSE(m_names.IsValueName(QStringLiteral("spr_player")));
  EXPECT_TRUE(m_names.IsValueName(QStringLiteral("spr_hero")));

  // Deleting script 0 leaves the second "scr_move" at index 1, so the lookup returns that index
  // unchanged.
  m_project.scripts.Delete(0);
  EXPECT_EQ(m_names.FindFunction(QStringLiteral("scr_move")),
            (RFunctionId{RFunctionId::Kind::Script, 1}));
  m_project.sounds.Delete(0);
  EXPECT_FALSE(m_names.IsValueName(QStringLiteral("snd_jump")));

  // The trigger editor puts back a changed copy of the list.
  model::CTriggerList edited = m_project.triggers;
  edited.Get(0)->i_constname = QStringLiteral("tr_go");
  m_project.triggers = edited;
  EXPECT_TRUE(m_names.IsValueName(QStringLiteral("tr_go")));
  EXPECT_FALSE(m_names.IsValueName(QStringLiteral("tr_ready")));

  m_project.constants.ReplaceAll({{QStringLiteral("SPEED"), QStringLiteral("4")}});
  EXPECT_TRUE(m_names.IsConstantName(QStringLiteral("SPEED")));
  EXPECT_FALSE(m_names.IsConstantName(QStringLiteral("MAX_LIVES")));

  // After a reset, no name of the old project is found.
  m_project.Reset(true);
  EXPECT_FALSE(m_names.IsValueName(QStringLiteral("spr_hero")));
  EXPECT_FALSE(m_names.FindFunction(QStringLiteral("scr_move")));
}

}  // namespace
}  // namespace script
