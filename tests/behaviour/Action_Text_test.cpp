/*
 * Tests the text built for actions and for whole objects and time lines. It covers list and hint
 * templates filled from argument values, titles of code actions, the hint line limit, block
 * indentation, font and direction arguments read back, and the HTML and rich-text information
 * reports. The fixture loads one action library with six definitions and makes a fresh project for
 * each test. Each test builds CAction values from library 20001 and a definition id, then compares
 * the strings produced.
 */
#include "behaviour/Action_Text.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Event_Class.h"
#include "behaviour/Library_Writer.h"
#include "behaviour/Object_Class.h"
#include "behaviour/Object_Info.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

// One library (id 20001) whose definitions the tests write their templates into:
// 1 "Move" (arguments: expression, boolean, menu "left|right", sprite, object, colour),
// 2 "Code" (one expression argument), 3 a block begin, 4 a block end, 5 a question,
// 6 an action with a 20-line hint.
struct ActionTextTest : ::testing::Test {
  platform::RecordingUi ui;
  // Declared after ui, so it is built after the recorder it installs and destroyed before it.
  platform::ScopedUi scoped{ui};
  std::unique_ptr<model::CProject> project;

  // Runs once, before any fixture's SetUp, so the library loader can make records of every
  // registered class.
  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    // Twenty lines, each ending in '#'. The tests below show '#' becoming a line break in hints,
    // which lets HintsKeepFifteenLines count the lines kept.
    QString twenty;
    for (int i = 1; i <= 20; ++i) {
      twenty += QStringLiteral("line %1#").arg(i);
    }
    // The tests show what the template codes do. "@0".."@5" insert the arguments, "@r" gives
    // "relative " when act_relative is set, "@w" names who the action applies to, "@N" gives "not
    // " when act_isnot is set, "@FB" and "@FI" make the text bold or italic, and a tab becomes
    // four spaces.
    LoadOnlyLibrary({.defs = {Def{.id = 1,
                                  .argumentRecords = 6,
                                  .listText = QStringLiteral("Move @0 @r#@w"),
                                  .hintText = QStringLiteral("@FBMove @N@1 @2 @3 @4 @5\tend"),
                                  .argKinds = {kArgExpression, kArgBoolean, kArgMenu, kArgSprite,
                                               kArgObject, kArgColor},
                                  .argMenu = QStringLiteral("left|right")},
                              Def{.id = 2,
                                  .kind = kActionCode,
                                  .name = QStringLiteral("Code"),
                                  .argumentRecords = 1,
                                  .listText = QStringLiteral("@FIExecute code"),
                                  .hintText = QStringLiteral("Execute code:##@0"),
                                  .argKinds = {kArgExpression}},
                              Def{.id = 3, .kind = kActionBeginBlock, .argumentRecords = 0},
                              Def{.id = 4, .kind = kActionEndBlock, .argumentRecords = 0},
                              Def{.id = 5,
                                  .argumentRecords = 1,
                                  .hintText = QStringLiteral("If @0 is true"),
                                  .argKinds = {kArgExpression}},
                              Def{.id = 6, .argumentRecords = 0, .hintText = twenty}}});
    // Stops the test at once if the library did not load, since every test finds its definitions
    // under id 20001.
    ASSERT_EQ(ActionLibraries().LibraryCount(), 1);
    project = std::make_unique<model::CProject>();
  }

  static CAction Action(int id) { return CAction(20001, id); }
};

// First pass: act_who -2 gives "for other object: ", and "@r" with act_relative gives "relative ".
// In the list text, '#' turns into '\r'.
TEST_F(ActionTextTest, TemplatesAreFilledInOnePass) {
  const int sprite = project->sprites.Add();
  project->sprites.SetName(sprite, QStringLiteral("spr_ball"));
  const int ball = project->objects.Add();
  project->objects.SetName(ball, QStringLiteral("ob@1j"));
  CAction move = Action(1);
  move.SetValue(0, QStringLiteral("3"));
  move.act_relative = true;
  move.act_who = -2;
  EXPECT_EQ(ActionListText(*project, move).text,
            QStringLiteral("Move 3 relative \rfor other object: "));
  move.act_relative = false;
  move.act_who = ball;
  // The value holds "@2" and "#", but they show as typed, because inserted text is never scanned
  // again. Only the tab becomes four spaces.
  move.SetValue(0, QStringLiteral("x@2#\ty"));
  EXPECT_EQ(ActionListText(*project, move).text, QStringLiteral("Move x@2#    y \rfor all ob@1j: "))
      << "what a value or a name brings in shows as typed";
  // No object has index 99, so the name falls back to "<undefined>".
  move.act_who = 99;
  EXPECT_TRUE(
      ActionListText(*project, move).text.endsWith(QStringLiteral("\rfor all <undefined>: ")));

  // Row one: boolean "0" gives false, menu "1" picks "right" (the second entry of "left|right"),
  // sprite 0 is spr_ball, and object -1 is "<undefined>". Menu values outside the list, such as 5
  // and -1, give empty text.
  const struct {
    QString boolean, menu, sprite, object;
    bool isnot;
    QString expected;
  } cases[] = {
      {"0", "1", "0", "-1", false, "Move false right spr_ball <undefined> $FF    end"},
      {"1", "0", "7", QString::number(ball), true,
       "Move not true left <undefined> ob@1j $FF    end"},
      // What is no number counts as 0: the first sprite and object.
      {"x", "5", "x", "x", false, "Move false  spr_ball ob@1j $FF    end"},
      {"-3", "-1", "", "", false, "Move false  spr_ball ob@1j $FF    end"},
  };
  for (const auto& c : cases) {
    CAction action = Action(1);
    action.SetValue(1, c.boolean);
    action.SetValue(2, c.menu);
    action.SetValue(3, c.sprite);
    action.SetValue(4, c.object);
    // The colour argument shows as typed.
    action.SetValue(5, QStringLiteral("$FF"));
    action.act_isnot = c.isnot;
    // The hint template begins with "@FB", so every row must come back bold and not italic.
    const RActionText hint = DescribeAction(*project, action, action.GetDefinition()->s_hinttext);
    EXPECT_EQ(hint.text, c.expected) << c.expected.toStdString();
    EXPECT_TRUE(hint.bold);
    EXPECT_FALSE(hint.italic);
  }
}

// The Code template starts with "@FI", so the list text is italic and not bold. Once a "///" first
// line is present, it replaces that text as a title.
TEST_F(ActionTextTest, CodeActionsNameThemselvesAndUnknownActionsSaySo) {
  CAction code = Action(2);
  code.SetValue(0, QStringLiteral("x = 1;"));
  EXPECT_EQ(ActionListText(*project, code), (RActionText{"Execute code", false, true}));
  // Spaces around the title are trimmed, and the title ends at the line break; the trace gives
  // "Jump higher".
  code.SetValue(0, QStringLiteral("///  Jump higher \r\nvspeed = -8;"));
  EXPECT_EQ(ActionListText(*project, code).text, QStringLiteral("Jump higher"));
  code.SetValue(0, QStringLiteral("///Only a title"));
  EXPECT_EQ(ActionListText(*project, code).text, QStringLiteral("Only a title"));
  // ActionInformation fills the hint template, which keeps the whole value; each '#' shows as
  // '\r'.
  EXPECT_EQ(ActionInformation(*project, code), QStringLiteral("Execute code:\r\r///Only a title"));

  // Definition 77 does not exist, so every text function gives the same "Unknown Action".
  const CAction unknown(20001, 77);
  EXPECT_EQ(ActionListText(*project, unknown).text, QStringLiteral("Unknown Action"));
  EXPECT_EQ(ActionHint(*project, unknown), QStringLiteral("Unknown Action"));
  EXPECT_EQ(ActionInformation(*project, unknown), QStringLiteral("Unknown Action"));
}

// Definition 6 has twenty hint lines. Only the first fifteen are kept, joined by '\n', with no
// trailing break.
TEST_F(ActionTextTest, HintsKeepFifteenLines) {
  const QStringList lines = ActionHint(*project, Action(6)).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines.front(), QStringLiteral("line 1"));
  EXPECT_EQ(lines.back(), QStringLiteral("line 15"));
}

// Each level indents 16. A begin sits at the current level, what follows it sits one level deeper,
// and an end steps back before it is placed. An end without a begin still lowers a hidden count
// below zero, while the shown indent never drops below 0. Trace {3,4,4,3,3,1}: the count goes 1,
// 0, -1, 0, 1, so the final action sits at 16. The last row shows the depth capped at 112, which
// is seven levels.
TEST_F(ActionTextTest, BlocksIndentWhatTheyHold) {
  const struct {
    std::vector<int> ids;
    std::vector<int> indents;
  } cases[] = {
      {{3, 1, 4}, {0, 16, 0}},
      {{5, 3, 1, 3, 1, 4, 4, 1}, {0, 0, 16, 16, 32, 16, 0, 0}},
      // Ends without a begin stay at the margin and still count against later begins.
      {{4, 4, 1, 3, 1}, {0, 0, 0, 0, 0}},
      {{4, 1, 3, 1, 4}, {0, 0, 0, 0, 0}},
      {{3, 4, 4, 3, 3, 1}, {0, 0, 0, 0, 0, 16}},
      {{3, 4, 3, 1, 4}, {0, 0, 0, 16, 0}},
      {{3, 3, 3, 3, 3, 3, 3, 3, 3, 1}, {0, 16, 32, 48, 64, 80, 96, 112, 112, 112}},
  };
  for (const auto& c : cases) {
    CEvent event;
    for (const int id : c.ids) {
      event.Add(20001, id);
    }
    EXPECT_EQ(ActionIndents(event), c.indents);
  }
}

// The name has a comma and quotes, so it is quoted and its inner quotes doubled. The numbers
// follow, with each flag written as 1 or 0.
TEST_F(ActionTextTest, FontAndDirectionArgumentsReadBack) {
  const RFontArgument font{QStringLiteral("Deja \"Vu\", Sans"), 14, 255, true, false, true, false};
  const QString text = FontArgumentText(font);
  EXPECT_EQ(text, QStringLiteral("\"Deja \"\"Vu\"\", Sans\",14,255,1,0,1,0"));
  EXPECT_EQ(ParseFontArgument(text), font);
  // A plain name is written without quotes, and missing fields take their default of 0.
  EXPECT_EQ(FontArgumentText({QStringLiteral("Arial"), 12}), QStringLiteral("Arial,12,0,0,0,0,0"));
  // A damaged text gives the defaults for what it lacks.
  const RFontArgument damaged = ParseFontArgument(QStringLiteral("\"Mono,x"));
  EXPECT_EQ(damaged.name, QStringLiteral("Mono,x"));
  EXPECT_EQ(damaged.size, 12);
  EXPECT_EQ(ParseFontArgument(QString()), RFontArgument{});

  // Nine characters, one per direction, written back unchanged.
  EXPECT_EQ(DirectionsText(ParseDirections(QStringLiteral("100000001"))),
            QStringLiteral("100000001"));
  EXPECT_EQ(DirectionsText(ParseDirections(QStringLiteral("x0"))), QStringLiteral("100000000"))
      << "anything but 0 is pressed; missing characters are not";
}

// The object's name and the question's argument both hold '<', which must appear as "&lt;" in the
// HTML.
TEST_F(ActionTextTest, ObjectInformationEscapesAndIndents) {
  const int ball = project->objects.Add();
  project->objects.SetName(ball, QStringLiteral("a<b"));
  auto* object = project->objects.GetAs<CObject>(ball);
  object->o_depth = -5;
  // The step event is type 3, number 0. Its actions are a question, then a block holding the
  // 20-line hint action, then a code action.
  CEvent& step = *object->GetEventDirect(3, 0);
  CAction question = Action(5);
  question.SetValue(0, QStringLiteral("x<y"));
  step.e_actions = {question, Action(3), Action(6), Action(4), Action(2)};
  step.e_actions[4].SetValue(0, QStringLiteral("done"));
  // A key event of a code far beyond the usual is listed too.
  object->GetEventDirect(5, 12345)->e_actions = {Action(2)};

  const QString html = ObjectInformation(*project, ball);
  EXPECT_TRUE(html.startsWith(
      QStringLiteral("<html><body><b>Information about object: a&lt;b</b><div>Sprite: "
                     "&lt;no sprite&gt;<br>Solid: false<br>Visible: true<br>Depth: -5<br>"
                     "Persistent: false<br>Parent: &lt;no parent&gt;<br>Mask: &lt;same as "
                     "sprite&gt;<br></div>")))
      << html.toStdString();
  // The begin and end produce no "<pre>" of their own. The hint line inside the block starts with
  // six spaces for one level.
  EXPECT_TRUE(html.contains(QStringLiteral("<pre>If x&lt;y is true</pre><pre>      line 1")))
      << "a level for the block; the begin, not the question, came before the line";
  EXPECT_TRUE(html.contains(QStringLiteral("<pre>Execute code:\r\rdone</pre></div>")));
  EXPECT_EQ(html.count(QStringLiteral("<div>")), 3) << "the properties and two events";
  // The step event is listed before the key event, which opens the last "<div>".
  EXPECT_LT(html.indexOf(QStringLiteral("Step")), html.lastIndexOf(QStringLiteral("<div>")));

  // A project without objects gives a single "No objects" paragraph.
  EXPECT_EQ(AllObjectsInformation(model::CProject()),
            QStringLiteral("<html><body><p>No objects</p></body></html>"));
  const QString all = AllObjectsInformation(*project);
  // Each object's report ends with a rule paragraph, so the whole text ends with one.
  EXPECT_TRUE(all.endsWith(QStringLiteral(
      "<p>______________________________________________________</p></body></html>")));
}

// Moments are added as 30, then 7, but the report lists them by step number.
TEST_F(ActionTextTest, TimeLineInformationListsTheMomentsInOrder) {
  const int line = project->timelines.Add();
  project->timelines.SetName(line, QStringLiteral("waves"));
  auto* timeline = project->timelines.GetAs<CTimeLine>(line);
  // Add returns the new moment's index, and MomentEvent gives that moment's event to fill.
  timeline->MomentEvent(timeline->Add(30))->e_actions = {Action(5), Action(6)};
  timeline->MomentEvent(timeline->Add(7))->e_actions = {Action(2)};
  QTextDocument document;
  TimeLineInformation(*project, line, document);
  QStringList lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    lines << block.text();
  }
  // The line breaks of action texts break the document's lines too.
  ASSERT_GE(lines.size(), 12);
  EXPECT_EQ(lines.mid(0, 5), (QStringList{"Information about time line: waves", "", "",
                                          "Step    7:", "Execute code:"}));
  EXPECT_EQ(lines.mid(7, 4), (QStringList{"", "Step   30:", "If 1 is true", "      line 1"}));
  // Reads the format of the first fragment of a block, which is enough here because each block is
  // set in one style.
  const auto format = [](const QTextBlock& block) { return block.begin().fragment().charFormat(); };
  const QTextBlock title = document.begin();
  // The title is 12-point bold, step headers are 8-point bold, and action lines have normal
  // weight.
  EXPECT_EQ(format(title).fontPointSize(), 12);
  EXPECT_EQ(format(title).fontWeight(), QFont::Bold);
  const QTextBlock step = document.findBlockByNumber(3);
  EXPECT_EQ(format(step).fontPointSize(), 8);
  EXPECT_EQ(format(step).fontWeight(), QFont::Bold);
  EXPECT_EQ(format(step.next()).fontWeight(), QFont::Normal);
}

}  // namespace
}  // namespace behaviour
