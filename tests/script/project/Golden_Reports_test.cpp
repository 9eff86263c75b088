// The reports of a small generated project against their expected texts. After a deliberate
// change of a report, run the test with VORZEL_REGENERATE_GOLDEN=1 to write the expected files
// anew, and read their diff before committing them.

#include "behaviour/Action_Library.h"
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Script_Class.h"
#include "script/Code_Generator.h"
#include "script/Info_Lines.h"
#include "script/Script_Names.h"
#include "script/project/Project_Check.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace script {
namespace {

// A program of the generator, spoilt at one place now and then: a character dropped or doubled,
// or a stray one put in, so that the checks find errors of many kinds at many places.
class CCode {
 public:
  // A fixed seed makes every generated and spoilt program the same on each run. The golden files
  // depend on that.
  explicit CCode(std::uint32_t seed) : m_random(seed) {}

  // Each call draws from m_random for the program seed, the choice of spoiling and the position.
  // So every later program depends on the number and order of earlier calls, and reordering the
  // fixture's calls changes the expected files.
  QString Next(int lines, const code_generator::RNames& names) {
    QString code = code_generator::GenerateProgram(m_random(), lines, names).ours;
    // The four cases are equally likely: drop one character, double one, insert one of six stray
    // characters, or leave the program as generated.
    switch (m_random() % 4) {
      case 0:
        code.remove(Place(code), 1);
        break;
      case 1: {
        const qsizetype at = Place(code);
        code.insert(at, code.at(at));
        break;
      }
      case 2:
        code.insert(Place(code), QLatin1Char("#(]=,."[m_random() % 6]));
        break;
      default:
        break;  // left valid
    }
    return code;
  }

 private:
  // A position in [0, size).
  qsizetype Place(const QString& code) { return static_cast<qsizetype>(m_random() % code.size()); }
  std::mt19937 m_random;
};

// Builds an action with execution type 2 whose arguments are given as type and text pairs, stored
// at indices 0, 1, … in order.
behaviour::CAction Action(std::int32_t kind, const QString& function,
                          std::vector<std::pair<std::int32_t, QString>> arguments) {
  behaviour::CAction action;
  action.act_kind = kind;
  action.act_exetype = 2;
  action.act_functionname = function;
  action.act_argumentcount = static_cast<std::int32_t>(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    action.act_argtype[i] = arguments[i].first;
    action.act_argstring[i] = arguments[i].second;
  }
  return action;
}

void Name(model::CResourceList& list, const char* name) {
  list.SetName(list.Add(), QString::fromLatin1(name));
}

// Projects made after this can hold objects and time lines.
struct Registered {
  // Used as a base class, so its constructor runs before the fixture's members. The record classes
  // are thus registered before m_project is created.
  Registered() { behaviour::RegisterRecordClasses(); }
};

class GoldenReports : public ::testing::Test, Registered {
 protected:
  GoldenReports() {
    model::CProject& p = *m_project;
    // These names are shared by the generated project and every generated program, so the programs
    // refer to resources that exist.
    const code_generator::RNames names = code_generator::MakeNames(12, 4);
    code_generator::FillProject(p, names);
    // Names in conflict with each other and with the language's.
    p.sounds.SetName(p.sounds.Add(), names.resources[0].second);
    Name(p.objects, "obj_player");
    Name(p.objects, "obj_player");
    Name(p.objects, "2bad");
    Name(p.objects, "x");
    Name(p.sprites, "score");
    Name(p.paths, "pi");
    Name(p.fonts, "begin");
    Name(p.scripts, "instance_create");
    const int trigger = p.triggers.Add();
    p.triggers.Get(trigger)->i_name = QStringLiteral("when_ready");
    // The trigger's constant name repeats a generated resource name, so it conflicts with that
    // resource.
    p.triggers.Get(trigger)->i_constname = QString(names.resources[5].second);

    CCode code(2026);
    // Scripts get 4 to 8 lines, cycling with the index.
    for (int i = 0; i < p.scripts.Count(); ++i) {
      p.scripts.GetAs<model::CScript>(i)->s_text = code.Next(4 + i % 5, names);
    }
    for (int o = 0; o < 3; ++o) {
      auto* object = p.objects.GetAs<behaviour::CObject>(o);
      for (std::int32_t type : {0, 3, 8}) {
        // For each of the first three objects, the events of types 0, 3 and 8 get one subevent,
        // numbered like the object.
        behaviour::CEvent& event = object->o_events[static_cast<std::size_t>(type)][o];
        event.e_actions.push_back(Action(behaviour::kActionCode, {}, {{1, code.Next(3, names)}}));
        event.e_actions.push_back(
            Action(behaviour::kActionNormal, QStringLiteral("action_move"),
                   {{0, code.Next(1, names).section(u'=', -1)}, {2, QStringLiteral("text (")}}));
        event.e_actions.push_back(
            Action(behaviour::kActionNormal, QStringLiteral("action_execute_script"),
                   {{0, names.scripts[0]}, {0, QStringLiteral("1 +")}, {0, QStringLiteral("2")}}));
      }
    }
    // Room code and instance creation code go into the last room that FillProject created.
    const int room = p.rooms.Count() - 1;
    auto* last = p.rooms.GetAs<model::CRoom>(room);
    last->r_code = code.Next(5, names);
    for (int i = 0; i < 3; ++i) {
      model::RInstance instance;
      instance.x = 16 * i;
      instance.y = 8 * i;
      instance.index = i;
      instance.code = code.Next(2, names);
      last->r_instance.push_back(instance);
    }
    const int timeline = p.timelines.Add();
    p.timelines.SetName(timeline, QStringLiteral("tl_intro"));
    for (int step : {0, 15, 40}) {
      behaviour::CTimeLine::Moment moment;
      moment.step = step;
      moment.event.e_actions.push_back(
          Action(behaviour::kActionCode, {}, {{1, code.Next(3, names)}}));
      moment.event.e_actions.push_back(Action(behaviour::kActionNormal,
                                              QStringLiteral("action_set"),
                                              {{2, QStringLiteral("\"open")}, {0, QString()}}));
      p.timelines.GetAs<behaviour::CTimeLine>(timeline)->s_moments.push_back(moment);
    }
    p.triggers.Get(trigger)->i_condition = code.Next(2, names);
  }

  // The lines with where each leads, as the expected files hold them.
  static QByteArray Text(const RInfoLines& lines) {
    // Each line becomes its text, a tab, then kind, index and line number in brackets, so a golden
    // file also checks where each line leads.
    QByteArray text;
    for (const RInfoLine& line : lines) {
      text += line.text.toUtf8() + "\t[" + QByteArray::number(line.kind) + ' ' +
              QByteArray::number(line.index) + ' ' + QByteArray::number(line.line) + "]\n";
    }
    return text;
  }

  static void Compare(const RInfoLines& lines, const char* name) {
    // VORZEL_GOLDEN_FOLDER is a compile-time path. The file name is appended to it.
    const QString path = QStringLiteral(VORZEL_GOLDEN_FOLDER "/") + QLatin1String(name);
    const QByteArray actual = Text(lines);
    // In regeneration mode the current report is written and nothing is compared.
    if (qEnvironmentVariableIsSet("VORZEL_REGENERATE_GOLDEN")) {
      testing_support::WriteWholeFile(path, actual);
      return;
    }
    ASSERT_TRUE(QFile::exists(path)) << "missing " << path.toStdString();
    // Compared as std::string, so a failure prints both whole texts.
    EXPECT_EQ(actual.toStdString(), testing_support::ReadWholeFile(path).toStdString()) << name;
  }

  std::unique_ptr<model::CProject> m_project = std::make_unique<model::CProject>();
};

TEST_F(GoldenReports, ResourceNames) {
  const CProjectNames names(*m_project);
  Compare(ResourceNameReport(*m_project, names), "resource_names.txt");
}

TEST_F(GoldenReports, CheckingAllScripts) {
  const CProjectNames names(*m_project);
  Compare(CheckAllScripts(*m_project, names), "check_all_scripts.txt");
}

TEST_F(GoldenReports, SearchingScripts) {
  // Searches for "(", which the generated and spoilt programs contain at many places.
  Compare(SearchScripts(*m_project, QStringLiteral("(")), "search_paren.txt");
}

}  // namespace
}  // namespace script
