/*
 * Tests CheckAllScripts and SearchScripts over one project that holds code in every place:
 * scripts, object event actions, room and instance creation code, time line moments and a trigger
 * condition. Both reports walk these places in the same order and name each place the same way,
 * with a line number when the place holds multi-line code. The fixture registers the record
 * classes before creating the project, because the project holds objects and time lines.
 */
#include "script/project/Project_Check.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Script_Class.h"
#include "script/Script_Names.h"

#include <gtest/gtest.h>

#include <memory>

namespace script {
namespace {

// Projects made after this can hold objects and time lines.
struct Registered {
  // As a base class, it runs before the fixture's members, so registration comes before m_project
  // is created.
  Registered() { behaviour::RegisterRecordClasses(); }
};

// Unlike the golden test's helper, the execution type is passed in. The fixture uses it to include
// an action of type 0, whose argument is not checked.
behaviour::CAction Action(std::int32_t kind, std::int32_t exetype, const char* function,
                          std::initializer_list<std::pair<std::int32_t, const char*>> arguments) {
  behaviour::CAction action;
  action.act_kind = kind;
  action.act_exetype = exetype;
  action.act_functionname = QString::fromLatin1(function);
  action.act_argumentcount = static_cast<std::int32_t>(arguments.size());
  std::size_t i = 0;
  for (const auto& [type, text] : arguments) {
    action.act_argtype[i] = type;
    action.act_argstring[i] = QString::fromLatin1(text);
    ++i;
  }
  return action;
}

// One of every place code lives, each with an error, and a few that hold none.
class ProjectCheckTest : public ::testing::Test, Registered {
 protected:
  ProjectCheckTest() {
    model::CProject& p = *m_project;
    const int good = p.scripts.Add();
    p.scripts.SetName(good, QStringLiteral("scr_good"));
    p.scripts.GetAs<model::CScript>(good)->s_text = QStringLiteral("a = 1 // needle");
    const int bad = p.scripts.Add();
    p.scripts.SetName(bad, QStringLiteral("scr_bad"));
    p.scripts.GetAs<model::CScript>(bad)->s_text = QStringLiteral("a = 1\r\nb 2 // needle");

    const int object = p.objects.Add();
    p.objects.SetName(object, QStringLiteral("obj_player"));
    auto* player = p.objects.GetAs<behaviour::CObject>(object);
    behaviour::CEvent& create = player->o_events[0][0];
    create.e_actions.push_back(
        Action(behaviour::kActionCode, 2, "", {{1, "x = 1\ny = = 2 // needle"}}));
    create.e_actions.push_back(Action(behaviour::kActionNormal, 1, "action_set",
                                      {{0, "needle +"}, {2, "a string (not checked) ("}}));
    // Execution type 0 with a broken argument gives no report line, which is why the report skips
    // from action 2 to action 4.
    create.e_actions.push_back(Action(behaviour::kActionNormal, 0, "action_other", {{0, "+ +"}}));
    create.e_actions.push_back(
        Action(behaviour::kActionNormal, 1, "action_execute_script", {{0, "scr_good"}, {0, "("}}));

    const int room = p.rooms.Add();
    p.rooms.SetName(room, QStringLiteral("rm_first"));
    auto* first = p.rooms.GetAs<model::CRoom>(room);
    first->r_code = QStringLiteral("needle(");
    model::RInstance instance;
    instance.x = 32;
    instance.y = 64;
    instance.index = object;
    // Instance code is reported with the object's name and the instance's coordinates, 32,64.
    instance.code = QStringLiteral("speed = ");
    first->r_instance.push_back(instance);

    const int timeline = p.timelines.Add();
    p.timelines.SetName(timeline, QStringLiteral("tl_intro"));
    behaviour::CTimeLine::Moment moment;
    moment.step = 30;
    moment.event.e_actions.push_back(
        Action(behaviour::kActionNormal, 1, "action_set", {{2, "\"open"}, {2, "1 +"}}));
    // In time lines a script's arguments are named by line like every other.
    moment.event.e_actions.push_back(
        Action(behaviour::kActionNormal, 1, "action_execute_script", {{0, "scr_good"}, {0, "("}}));
    p.timelines.GetAs<behaviour::CTimeLine>(timeline)->s_moments.push_back(moment);

    const int trigger = p.triggers.Add();
    p.triggers.Get(trigger)->i_name = QStringLiteral("when_ready");
    p.triggers.Get(trigger)->i_condition = QStringLiteral("return");
  }

  std::unique_ptr<model::CProject> m_project = std::make_unique<model::CProject>();
  CProjectNames m_names{*m_project};
};

// The expected order is scripts, objects, rooms, time lines, then triggers, and within each in
// index order.
TEST_F(ProjectCheckTest, EveryPieceOfCodeInTheReportsOrder) {
  const QString event = behaviour::EventReportName(*m_project, 0, 0);
  const RInfoLines lines = CheckAllScripts(*m_project, m_names);
  QStringList texts;
  for (const RInfoLine& line : lines) {
    texts << line.text;
  }
  EXPECT_EQ(
      texts,
      (QStringList{
          "In script scr_bad line 2 pos 3: Assignment operator expected.",
          "In object obj_player, event " + event +
              ", action 1 at line 2: Unexpected symbol in expression.",
          "In object obj_player, event " + event + ", action 2: Unexpected symbol in expression.",
          "In object obj_player, event " + event +
              ", action 4, paramater 0: Unexpected symbol in expression.",
          "In Room rm_first, Room creation Code,  at line 1: Unknown function or script: "
          "needle",
          "In Room rm_first Instance creation code,  object name: obj_player at "
          "coordinate: 32,64 at line 1: Unexpected symbol in expression.",
          "In Timeline tl_intro, moment 30, action 1 at line 1: Unexpected symbol in "
          "expression.",
          "In Timeline tl_intro, moment 30, action 2 at line 1: Unexpected symbol in "
          "expression.",
          "In Trigger when_ready at line 1: Unexpected symbol in expression.",
      }))
      << texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(lines[0], (RInfoLine{texts[0], model::kKindScripts, 1, 2}));
  EXPECT_EQ(lines[1].kind, model::kKindObjects);
  EXPECT_EQ(lines.back().kind, kTriggerTarget);
}

TEST_F(ProjectCheckTest, NothingToReport) {
  const model::CProject empty;
  const CProjectNames names(empty);
  const RInfoLines lines = CheckAllScripts(empty, names);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].text, QStringLiteral("<No errors were found>"));
  // The placeholder line leads nowhere, with kind -1.
  EXPECT_EQ(lines[0].kind, -1);
}

TEST_F(ProjectCheckTest, SearchFindsEveryOccurrenceWithTheChecksNaming) {
  const QString event = behaviour::EventReportName(*m_project, 0, 0);
  QStringList texts;
  for (const RInfoLine& line : SearchScripts(*m_project, QStringLiteral("needle"))) {
    texts << line.text;
  }
  // Only places whose text contains "needle" appear, named as in the check report and in the same
  // order. The string argument and the other places hold no "needle".
  EXPECT_EQ(texts, (QStringList{
                       "In script scr_good at line 1",
                       "In script scr_bad at line 2",
                       "In object obj_player, event " + event + ", action 1 at line 2",
                       "In object obj_player, event " + event + ", action 2",
                       "In Room rm_first, Room creation Code,  at line 1",
                   }));
  // An empty search text gives no lines, not even a placeholder.
  EXPECT_TRUE(SearchScripts(*m_project, QString()).empty());
  // Occurrences do not overlap, and lines count CR, LF and CR LF once each.
  model::CProject project;
  const int index = project.scripts.Add();
  project.scripts.SetName(index, QStringLiteral("s"));
  project.scripts.GetAs<model::CScript>(index)->s_text = QStringLiteral("aaaa\r\n\raa\naa");
  QStringList found;
  for (const RInfoLine& line : SearchScripts(project, QStringLiteral("aa"))) {
    found << line.text;
  }
  EXPECT_EQ(found, (QStringList{"In script s at line 1", "In script s at line 1",
                                "In script s at line 3", "In script s at line 4"}));
}

}  // namespace
}  // namespace script
