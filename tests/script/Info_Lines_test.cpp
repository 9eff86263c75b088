/*
 * Tests the info-line reports: the name-conflict report, the lists of resource names, built-in
 * variables, functions and constants, and the shared sort-and-cap step. Each report returns
 * RInfoLines whose text is shown and whose kind and index lead to the named item. The tests build
 * a small project, make a CProjectNames over it, and compare the texts and targets they get back.
 */
#include "script/Info_Lines.h"

#include "model/Project.h"
#include "script/Builtin_Names.h"
#include "script/Script_Names.h"

#include <gtest/gtest.h>

namespace script {
namespace {

// Collects only the text of each line, in report order, so a whole report can be compared with one
// QStringList.
QStringList Texts(const RInfoLines& lines) {
  QStringList texts;
  for (const RInfoLine& line : lines) {
    texts << line.text;
  }
  return texts;
}

// Adds a resource to the list and names it, returning the new index so a test can check a line's
// target or delete that resource later.
int Add(model::CResourceList& list, const char* name) {
  const int index = list.Add();
  list.SetName(index, QString::fromLatin1(name));
  return index;
}

// The expected order is by resource kind (sprites, sounds, backgrounds, paths, scripts, fonts,
// rooms, triggers), then by index within a kind. A name with several conflicts gives one line per
// conflict.
TEST(ResourceNameReport, NamesEveryConflictInItsOrder) {
  model::CProject project;
  Add(project.sprites, "spr");
  Add(project.sounds, "spr");
  Add(project.backgrounds, "1bad");
  Add(project.paths, "pth");
  const int second = Add(project.paths, "pth");
  Add(project.scripts, "x");
  Add(project.fonts, "instance_create");
  Add(project.rooms, "c_red");
  Add(project.rooms, "begin");
  Add(project.rooms, "fine_name");
  // A deleted room named "spr" must add no line, so deleted resources are not checked.
  const int deleted = Add(project.rooms, "spr");
  project.rooms.Delete(deleted);
  // A trigger takes part through its constant name. That is why both "spr" sprite and sound lines
  // list a trigger conflict.
  project.triggers.Get(project.triggers.Add())->i_constname = QStringLiteral("spr");
  project.triggers.Add();  // no constant name: not checked
  project.constants.Append(QStringLiteral("MAX_LIVES"), QStringLiteral("3"));
  // Added after "x", so its line follows the "x" line among the scripts.
  Add(project.scripts, "MAX_LIVES");

  const CProjectNames names(project);
  const RInfoLines lines = ResourceNameReport(project, names);
  EXPECT_EQ(Texts(lines), (QStringList{
                              "Sprite name \"spr\" is equal to a sound name.",
                              "Sprite name \"spr\" is equal to a trigger name.",
                              "Sound name \"spr\" is equal to a sprite name.",
                              "Sound name \"spr\" is equal to a trigger name.",
                              "Background name \"1bad\" is invalid.",
                              "Path name \"pth\" is used twice.",
                              "Script name \"x\" is equal to a local variable name.",
                              "Script name \"MAX_LIVES\" is equal to a constant name.",
                              "Font name \"instance_create\" is equal to a function name.",
                              "Room name \"c_red\" is equal to a constant name.",
                              "Room name \"begin\" is equal to a keyword.",
                              "Trigger name \"spr\" is equal to a sprite name.",
                              "Trigger name \"spr\" is equal to a sound name.",
                          }));
  // Each line leads to what it names.
  EXPECT_EQ(lines[5], (RInfoLine{"Path name \"pth\" is used twice.", model::kKindPaths, second}));
  // Trigger lines point at the trigger list's own target kind, not at a resource kind, with the
  // trigger's index.
  EXPECT_EQ(lines.back().kind, kTriggerTarget);
  EXPECT_EQ(lines.back().index, 0);
}

// A clean project still gives one placeholder line rather than an empty report.
TEST(ResourceNameReport, SaysSoWhenThereIsNothing) {
  model::CProject project;
  Add(project.sprites, "spr_player");
  const CProjectNames names(project);
  EXPECT_EQ(Texts(ResourceNameReport(project, names)),
            QStringList{QStringLiteral("<No name conflicts were found>")});
}

TEST(InfoLines, ListsAreSortedByCharacterCodesAndKeepTheirTargets) {
  model::CProject project;
  Add(project.sprites, "b_sprite");
  const int sound = Add(project.sounds, "B_sound");
  Add(project.rooms, "a_room");
  const RInfoLines names = AllResourceNames(project);
  // Sorting compares character codes, so the upper-case "B_sound" comes before "a_room".
  EXPECT_EQ(Texts(names), (QStringList{"B_sound: sound", "a_room: room", "b_sprite: sprite"}));
  // Sorting moves the whole line, so the first line still leads to the sound it names.
  EXPECT_EQ(names[0].kind, model::kKindSounds);
  EXPECT_EQ(names[0].index, sound);

  const RInfoLines variables = AllBuiltinVariables();
  const CBuiltinNames& builtin = BuiltinNames();
  // Local and global variables share one list, each text padded after its "local:" or "global:"
  // prefix.
  EXPECT_EQ(variables.size(),
            static_cast<std::size_t>(builtin.LocalVariableCount() + builtin.GlobalVariableCount()));
  EXPECT_TRUE(Texts(variables).contains(QStringLiteral("global:  room")));
  EXPECT_TRUE(Texts(variables).contains(QStringLiteral("local:   x")));

  const RInfoLines functions = AllBuiltinFunctions();
  EXPECT_EQ(functions.size(), static_cast<std::size_t>(builtin.FunctionCount()));
  EXPECT_TRUE(
      std::is_sorted(functions.begin(), functions.end(),
                     [](const RInfoLine& a, const RInfoLine& b) { return a.text < b.text; }));

  project.constants.Append(QStringLiteral("AAA_FIRST"), QStringLiteral("1"));
  const RInfoLines constants = AllConstants(project);
  // The list of constants holds the built-in ones plus the project's own, sorted together.
  EXPECT_EQ(constants.size(), static_cast<std::size_t>(builtin.ConstantCount() + 1));
  EXPECT_EQ(constants.front().text, QStringLiteral("AAA_FIRST"));
}

// With kMaxInfoLines + 11 lines, sorting keeps kMaxInfoLines of them. "Early" moves to the front,
// and the equal "same" lines keep their indices 0, 1, 2… in order. So the sort is stable, and it
// drops the last 11 equal lines.
TEST(InfoLines, SortingKeepsEqualTextsInOrderAndDropsLinesPastTheLimit) {
  RInfoLines lines;
  for (std::size_t i = 0; i < kMaxInfoLines + 10; ++i) {
    lines.push_back({QStringLiteral("same"), 1, static_cast<int>(i)});
  }
  lines.push_back({QStringLiteral("Early"), 2, 0});
  SortInfoLines(lines);
  ASSERT_EQ(lines.size(), kMaxInfoLines);
  EXPECT_EQ(lines[0].text, QStringLiteral("Early"));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].index, static_cast<int>(i - 1));
  }
}

}  // namespace
}  // namespace script
