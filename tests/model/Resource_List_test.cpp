/*
 * Tests CResourceList, the indexed store of one kind's resource records, against a fixed clock so
 * that the times stamped on new slots can be compared. Each list is built from a kind and a
 * factory that makes empty records, and a list given an empty factory cannot hold records. The
 * tests cover slot allocation and deletion, deep duplication, name lookup including the
 * pseudo-names of the object list, and the changed flag. They also read and write the list's
 * section in its current, executable and older layouts, and check that malformed sections are
 * refused.
 */
#include "model/Resource_List.h"

#include "model/Script_Class.h"
#include "model/Support_Stream.h"
#include "platform/Support_DateTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace model {
namespace {

// Builds a script list whose factory makes a fresh CScript for every record the list creates.
CResourceList Scripts() {
  return CResourceList(kKindScripts, [] { return std::make_unique<CScript>(); });
}

class ResourceListTest : public ::testing::Test {
 protected:
  // Fixing the clock makes the time Add stamps on a slot equal m_now, so TimeOf can be compared
  // exactly.
  void SetUp() override {
    platform::SetClock([] { return QDateTime(QDate(2026, 5, 1), QTime(12, 0)); });
  }
  // An empty function clears the override so later tests are not left on the fixed clock.
  void TearDown() override { platform::SetClock({}); }
  const platform::TDateTime m_now =
      platform::DateTimeFromQDateTime(QDateTime(QDate(2026, 5, 1), QTime(12, 0)));
};

// Indices are positions: Delete leaves a hole instead of shifting, and Add always appends, so the
// fourth Add returns 3 rather than reusing 1, and Count reports 4 including the hole.
TEST_F(ResourceListTest, DeletedSlotsStayEmptyAndIndicesAreNeverReused) {
  CResourceList list = Scripts();
  EXPECT_EQ(list.Add(), 0);
  EXPECT_EQ(list.Add(), 1);
  EXPECT_EQ(list.Add(), 2);
  EXPECT_TRUE(list.Delete(1));
  EXPECT_EQ(list.Add(), 3);

  EXPECT_EQ(list.Count(), 4);
  EXPECT_FALSE(list.Exists(1));
  EXPECT_EQ(list.NameOf(0), QStringLiteral("script0"));
  EXPECT_EQ(list.NameOf(1), QStringLiteral("<undefined>"));
  EXPECT_EQ(list.NameOf(2), QStringLiteral("script2"));
  EXPECT_EQ(list.NameOf(3), QStringLiteral("script3"));
  EXPECT_EQ(list.TimeOf(3), m_now);
  // Delete reports false for an empty slot, an index past the end or a negative index, and Get
  // returns null for these indices.
  EXPECT_FALSE(list.Delete(1)) << "already deleted";
  EXPECT_FALSE(list.Delete(4));
  EXPECT_FALSE(list.Delete(-1));
  EXPECT_EQ(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(99), nullptr);
}

// The copy gets a new slot at the end, and its default name comes from its own index (script1),
// not from the source's name.
TEST_F(ResourceListTest, DuplicateCopiesTheRecordButNotTheName) {
  CResourceList list = Scripts();
  list.Add();
  list.GetAs<CScript>(0)->SetText(QStringLiteral("return 1;"));
  list.SetName(0, QStringLiteral("scr_main"));

  const int copy = list.Duplicate(0);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(list.NameOf(copy), QStringLiteral("script1"));
  EXPECT_EQ(list.GetAs<CScript>(copy)->Text(), QStringLiteral("return 1;"));
  list.GetAs<CScript>(copy)->SetText(QStringLiteral("changed"));
  EXPECT_EQ(list.GetAs<CScript>(0)->Text(), QStringLiteral("return 1;")) << "a deep copy";

  // Duplicating an index that holds nothing still appends a slot, filled with an empty record from
  // the factory.
  const int fromNothing = list.Duplicate(42);
  EXPECT_TRUE(list.Exists(fromNothing));
  EXPECT_EQ(list.GetAs<CScript>(fromNothing)->Text(), QString());
}

// Find scans from index 0, skips deleted slots and compares exactly, so after deleting 1 the
// second "twin" at 2 is found.
TEST_F(ResourceListTest, FindGivesTheLowestIndexAndObjectsHaveTheirOwnNames) {
  CResourceList list = Scripts();
  list.Add();
  list.Add();
  list.Add();
  list.SetName(1, QStringLiteral("twin"));
  list.SetName(2, QStringLiteral("twin"));
  EXPECT_EQ(list.Find(QStringLiteral("twin")), 1);
  EXPECT_EQ(list.Find(QStringLiteral("Twin")), -1) << "case-sensitive";
  list.Delete(1);
  EXPECT_EQ(list.Find(QStringLiteral("twin")), 2);

  // The object list maps -1 and -2 to self and other, so its "not found" result is -100 instead of
  // -1, which there would mean self.
  const CResourceList objects(kKindObjects, {});
  EXPECT_EQ(objects.NameOf(-1), QStringLiteral("self"));
  EXPECT_EQ(objects.NameOf(-2), QStringLiteral("other"));
  EXPECT_EQ(objects.NameOf(-100), QStringLiteral("<undefined>"));
  EXPECT_EQ(objects.Find(QStringLiteral("self")), -1);
  EXPECT_EQ(objects.Find(QStringLiteral("other")), -2);
  EXPECT_EQ(objects.Find(QStringLiteral("obj_wall")), -100);
  EXPECT_EQ(list.NameOf(-1), QStringLiteral("<undefined>")) << "only objects know self";
}

// Add, SetName and Touch each raise the flag; Clear empties the list and lowers it.
TEST_F(ResourceListTest, ChangedFlagFollowsEditsAndClears) {
  CResourceList list = Scripts();
  EXPECT_FALSE(list.Changed());
  list.Add();
  EXPECT_TRUE(list.Changed());
  list.SetChanged(false);
  list.SetName(0, QStringLiteral("x"));
  EXPECT_TRUE(list.Changed());
  list.SetChanged(false);
  list.Touch(0);
  EXPECT_TRUE(list.Changed());
  list.Clear();
  EXPECT_FALSE(list.Changed());
  EXPECT_EQ(list.Count(), 0);
}

// The copy is read into a list that already has a slot, and ends with exactly the written three,
// so reading replaces earlier content.
TEST_F(ResourceListTest, SectionRoundTripKeepsEmptySlotsNamesAndTimes) {
  CResourceList list = Scripts();
  list.Add();
  list.Add();
  list.Add();
  list.Delete(1);
  list.GetAs<CScript>(2)->SetText(QStringLiteral("show_message(\"\xC3\xA4\");"));
  list.SetName(2, QStringLiteral("scr_\xC3\xA4"));
  // A fractional time checks that the stored time keeps its full real value.
  list.SetTime(0, 1000.25);

  CStream stream;
  ASSERT_TRUE(list.WriteSection(stream, false));
  stream.SetPosition(0);
  CResourceList back = Scripts();
  back.Add();
  ASSERT_TRUE(back.ReadSection(stream));
  EXPECT_EQ(stream.Remaining(), 0u);
  EXPECT_FALSE(back.Changed());
  ASSERT_EQ(back.Count(), 3);
  EXPECT_FALSE(back.Exists(1));
  EXPECT_EQ(back.NameOf(2), list.NameOf(2));
  EXPECT_EQ(back.GetAs<CScript>(2)->Text(), list.GetAs<CScript>(2)->Text());
  EXPECT_EQ(back.TimeOf(0), 1000.25);

  // The executable form leaves the times out: each slot is 8 bytes shorter before compression.
  CStream exe;
  ASSERT_TRUE(list.WriteSection(exe, true));
  // Skips the two leading integers (version and count) to reach the first slot, which is held as a
  // compressed sub-stream.
  exe.SetPosition(8);
  CStream slot = exe.ReadStreamC();
  EXPECT_TRUE(slot.ReadBoolean());
  EXPECT_EQ(slot.ReadString(), QStringLiteral("script0"));
  EXPECT_EQ(slot.ReadInteger(), 800) << "the record follows the name directly";
}

// This older layout writes each slot inline, uncompressed, as an exists flag, a name and the
// record, with no time, so each slot gets the clock's time on loading.
TEST_F(ResourceListTest, OlderSectionsHoldSlotsInlineAndGetTheLoadingTime) {
  CStream stream;
  stream.WriteInteger(400);
  stream.WriteInteger(2);
  stream.WriteBoolean(false);
  stream.WriteBoolean(true);
  stream.WriteString(QStringLiteral("scr_old"));
  stream.WriteInteger(400);
  stream.WriteString(QStringLiteral("a = 1;"));
  stream.SetPosition(0);

  CResourceList list = Scripts();
  ASSERT_TRUE(list.ReadSection(stream));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.Exists(0));
  EXPECT_EQ(list.NameOf(1), QStringLiteral("scr_old"));
  EXPECT_EQ(list.GetAs<CScript>(1)->Text(), QStringLiteral("a = 1;"));
  EXPECT_EQ(list.TimeOf(1), m_now);
}

// Each case is a section with one compressed slot; a slot with a record holds a name, a time and
// an empty script record.
TEST_F(ResourceListTest, SectionsThatCannotBeRightAreRefused) {
  const auto section = [](std::int32_t version, std::int32_t count, bool withRecord) {
    CStream stream;
    stream.WriteInteger(version);
    stream.WriteInteger(count);
    CStream slot;
    slot.WriteBoolean(withRecord);
    if (withRecord) {
      slot.WriteString(QStringLiteral("x"));
      slot.WriteReal(1.0);
      slot.WriteInteger(800);
      slot.WriteString(QString());
    }
    stream.WriteStreamC(slot);
    stream.SetPosition(0);
    return stream;
  };
  struct Case {
    const char* name;
    int kind;
    CStream stream;
    bool readable;
  };
  Case cases[] = {
      {"current version", kKindScripts, section(800, 1, true), true},
      {"another kind's older version", kKindScripts, section(420, 1, true), false},
      {"unknown version", kKindScripts, section(801, 1, true), false},
      {"negative count", kKindScripts, section(800, -1, true), false},
      {"count beyond the data", kKindScripts, section(800, 1000000, true), false},
      {"kind without records holding empty slots", kKindSprites, section(800, 1, false), true},
      {"kind without records holding a record", kKindSprites, section(800, 1, true), false},
  };
  // SCOPED_TRACE names the failing case in the test output.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the script lists get a factory, so the sprite cases test a list that cannot build
    // records.
    CResourceList list(c.kind, c.kind == kKindScripts ? CResourceList::Factory([] {
                         return std::make_unique<CScript>();
                       })
                                                      : CResourceList::Factory());
    EXPECT_EQ(list.ReadSection(c.stream), c.readable);
  }
  // Without a factory, Add makes nothing and returns -1.
  CResourceList sprites(kKindSprites, {});
  EXPECT_EQ(sprites.Add(), -1);
  EXPECT_FALSE(sprites.CanHoldRecords());
}

}  // namespace
}  // namespace model
