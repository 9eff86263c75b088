/*
 * Tests how actions and event action lists behave against a process-wide library table that the
 * fixture fills with one library before each test. New actions copy their defaults from the
 * matching definition. Loaded actions either keep what they read, when no definition matches, or
 * take the library's current values. The tests also cover how bad records are rejected, how Adjust
 * renumbers resource arguments through TResourceMaps, and how CEvent lists are edited and
 * serialised. ActionRecord builds a raw action record so that loading can be checked byte by byte.
 */
#include "behaviour/Action_Class.h"
#include "behaviour/Event_Class.h"

#include "behaviour/Library_Writer.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

// The process-wide table holding one library (id 20001) with definition 1 (kind 0, two menu
// arguments defaulting to "1", execution type 1) and definition 2 of kind 7.
struct ActionFixture : ::testing::Test {
  // The recording UI is scoped to SetUp, so any message raised while the library loads is captured
  // instead of shown. The assertion stops the test if the table did not end up with exactly one
  // library.
  void SetUp() override {
    platform::RecordingUi ui;
    platform::ScopedUi scoped(ui);
    LoadOnlyLibrary(
        {.defs = {Def{.id = 1}, Def{.id = 2, .kind = kActionCode, .argumentRecords = 1}}});
    ASSERT_EQ(ActionLibraries().LibraryCount(), 1);
  }
};

// An action record written from its documented layout.
model::CStream ActionRecord(std::int32_t libid, std::int32_t actid, std::int32_t kind,
                            std::int32_t kinds, std::int32_t values) {
  // Header integers in order: 440 (the record version), library id, action id, stored kind, then
  // four fixed values. The two strings, the 3, the kinds count and its sprite kinds follow.
  model::CStream s;
  for (const std::int32_t v : {440, libid, actid, kind, 1, 0, 1, 2}) {
    s.WriteInteger(v);
  }
  s.WriteString(QStringLiteral("fn"));
  s.WriteString(QStringLiteral("code"));
  s.WriteInteger(3);
  s.WriteInteger(kinds);
  for (std::int32_t i = 0; i < kinds; ++i) {
    s.WriteInteger(kArgSprite);
  }
  // Read back as act_who, and the true after it as act_isnot.
  s.WriteInteger(-2);
  s.WriteBoolean(true);
  // The values count comes before that many strings "v0", "v1" and so on, followed by one last
  // Boolean.
  s.WriteInteger(values);
  for (std::int32_t i = 0; i < values; ++i) {
    s.WriteString(QStringLiteral("v%1").arg(i));
  }
  s.WriteBoolean(true);
  // Rewinds so the caller reads the record from its first byte.
  s.SetPosition(0);
  return s;
}

TEST_F(ActionFixture, NewActionsTakeTheDefinitionAndItsDefaults) {
  // Definition 1 gives execution type 1, the function name and two menu arguments that default to
  // "1".
  const CAction action(20001, 1);
  EXPECT_EQ(action.act_exetype, 1);
  EXPECT_EQ(action.act_functionname, QStringLiteral("action_move"));
  EXPECT_TRUE(action.act_userelative);
  EXPECT_FALSE(action.act_useapplyto);
  EXPECT_EQ(action.act_argumentcount, 2);
  EXPECT_EQ(action.GetArgType(0), kArgMenu);
  EXPECT_EQ(action.GetValue(0), QStringLiteral("1"));
  EXPECT_EQ(action.GetValue(2), QStringLiteral("0")) << "a slot the library leaves alone";
  EXPECT_EQ(action.act_who, -1);
  EXPECT_NE(action.GetDefinition(), nullptr);

  // Id 77 is not in the library, so there is no definition: in-range values stay "0", argument
  // index 8 is past the eight slots and gives -1, and index -1 gives an empty string.
  const CAction unknown(20001, 77);
  EXPECT_EQ(unknown.GetDefinition(), nullptr);
  EXPECT_EQ(unknown.GetValue(0), QStringLiteral("0"));
  EXPECT_EQ(unknown.GetArgType(8), -1);
  EXPECT_EQ(unknown.GetValue(-1), QString());
}

TEST_F(ActionFixture, UnknownActionsAreWrittenBackUnchanged) {
  // Library 30000 is not in the table, so nothing read is replaced, and saving must reproduce the
  // input bytes exactly.
  model::CStream in = ActionRecord(30000, 5, 4, 8, 8);
  CAction action;
  ASSERT_TRUE(action.LoadFromStream(in));
  EXPECT_EQ(action.act_who, -2);
  EXPECT_TRUE(action.act_isnot);
  model::CStream out;
  action.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), in.Bytes());
}

TEST_F(ActionFixture, KnownActionsTakeTheLibrarysCurrentCopies) {
  // Definition 2 has kind kActionCode and one argument record. Kind and argument count come from
  // it, not from the stored 0 and 3, yet the stored value "v1" in slot 1 is still kept.
  model::CStream in = ActionRecord(20001, 2, 0, 3, 2);
  CAction action;
  ASSERT_TRUE(action.LoadFromStream(in));
  EXPECT_EQ(action.act_kind, kActionCode) << "the library's kind, not the stored one";
  EXPECT_EQ(action.act_functionname, QStringLiteral("action_move"));
  EXPECT_EQ(action.act_argumentcount, 1);
  EXPECT_EQ(action.GetValue(1), QStringLiteral("v1"));
  EXPECT_EQ(action.GetValue(2), QStringLiteral("0"));
}

TEST_F(ActionFixture, BadRecordsFail) {
  // Each pair breaks one count: 9 kinds or 9 values overflow the eight slots, while -1 and -4 are
  // negative.
  for (const auto& [kinds, values] : {std::pair{9, 8}, {-1, 8}, {8, 9}, {8, -4}}) {
    model::CStream in = ActionRecord(20001, 1, 0, kinds, values);
    CAction action;
    EXPECT_FALSE(action.LoadFromStream(in)) << kinds << " " << values;
  }
  model::CStream in = ActionRecord(20001, 1, 0, 8, 8);
  // 440 is 0x01B8. Overwriting the first byte with 0x41 gives 0x0141, which assumes integers are
  // stored low byte first.
  in.Data()[0] = 0x41;  // version 321
  CAction action;
  EXPECT_FALSE(action.LoadFromStream(in));
}

TEST_F(ActionFixture, AdjustRenumbersResourceArguments) {
  // Traced: sprite 0 maps to 4, object 1 maps to 3 (both in act_who and in slot 1), and timeline 7
  // has no entry in the empty map, so it becomes -1.
  CAction action;
  action.act_who = 1;
  action.act_argumentcount = 5;
  action.act_argtype = {
      kArgSprite, kArgObject, kArgExpression, kArgTimeLine, kArgSprite, kArgSprite, 0, 0};
  action.act_argstring = {"0", "1", "1", "7", "x", "0", "0", "0"};
  TResourceMaps maps;
  maps.sprites.to = {4};
  maps.objects.to = {2, 3};
  maps.timelines.to = {};
  action.Adjust(maps);
  EXPECT_EQ(action.act_who, 3);
  EXPECT_EQ(action.act_argstring, (std::array<QString, 8>{"4", "3", "1", "-1", "x", "0", "0", "0"}))
      << "expressions, texts and slots past the count stay";
  action.act_who = 5;
  action.Adjust(maps);
  EXPECT_EQ(action.act_who, -1) << "an object the merge did not take becomes self";
}

TEST_F(ActionFixture, EventListOperations) {
  CEvent event;
  for (const char* name : {"A", "B", "C", "D"}) {
    event.Add(0, 0).act_functionname = QString::fromLatin1(name);
  }
  const auto names = [](const CEvent& e) {
    QString out;
    for (const CAction& a : e.e_actions) {
      out += a.act_functionname;
    }
    return out;
  };
  struct Case {
    std::int32_t from;
    std::int32_t to;
    const char* result;
  };
  // "to" names the position in the original list that the action goes in front of. For example, 0
  // to 3 puts A before D, giving BCAD, and 1 to 4 sends B to the end. Equal or out-of-range
  // indices leave the list alone.
  for (const Case& c : {Case{0, 3, "BCAD"}, Case{3, 0, "DABC"}, Case{1, 4, "ACDB"},
                        Case{2, 2, "ABCD"}, Case{4, 0, "ABCD"}, Case{0, 5, "ABCD"}}) {
    CEvent moved = event;
    moved.Move(c.from, c.to);
    EXPECT_EQ(names(moved), QString::fromLatin1(c.result)) << c.from << " to " << c.to;
  }
  CEvent edited = event;
  // Inserting at 1 builds the action from definition 1, so it carries the library's function name.
  edited.Insert(1, 20001, 1);
  EXPECT_EQ(edited.GetAction(1)->act_functionname, QStringLiteral("action_move"));
  edited.Delete(1);
  // An index past the end is ignored.
  edited.Delete(9);
  // Merging the event with itself appends a copy of its four actions, so index 8 is past the end.
  edited.Merge(edited);
  EXPECT_EQ(names(edited), QStringLiteral("ABCDABCD"));
  EXPECT_EQ(edited.GetAction(8), nullptr);
}

TEST_F(ActionFixture, EventRecords) {
  CEvent event;
  // Round trip of one known and one unknown action. Equality compares the whole reloaded event
  // with the original.
  event.Add(20001, 1).act_who = 3;
  event.Add(30000, 9);
  model::CStream out;
  event.SaveToStream(out);
  out.SetPosition(0);
  CEvent back;
  ASSERT_TRUE(back.LoadFromStream(out));
  EXPECT_EQ(back, event);

  model::CStream wrong;
  wrong.WriteInteger(401);
  wrong.SetPosition(0);
  // A header of 401 is rejected, and the failed load leaves the event empty rather than holding
  // its two earlier actions.
  EXPECT_FALSE(back.LoadFromStream(wrong));
  EXPECT_TRUE(back.Empty());

  // An action that does not read fails the event instead of misaligning what follows.
  model::CStream nested;
  nested.WriteInteger(400);
  nested.WriteInteger(1);
  // The nested record claims 9 argument kinds, one more than the slots.
  nested.WriteBytes(ActionRecord(1, 1, 0, 9, 8).Data(), ActionRecord(1, 1, 0, 9, 8).Size());
  nested.SetPosition(0);
  EXPECT_FALSE(back.LoadFromStream(nested));

  model::CStream absurd;
  absurd.WriteInteger(400);
  // An action count of 2^30 with no actions behind it must fail.
  absurd.WriteInteger(1 << 30);
  absurd.SetPosition(0);
  EXPECT_FALSE(back.LoadFromStream(absurd));
}

}  // namespace
}  // namespace behaviour
