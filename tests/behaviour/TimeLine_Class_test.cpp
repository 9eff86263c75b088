/*
 * Checks CTimeLine's step editing. Each table case builds moments from steps, runs one operation,
 * and compares its return value and the moments afterwards, shown as "step:actions", where each
 * action's name is the step it was made at. Further tests cover the order SortMoments leaves equal
 * steps in before MergeDuplicates joins them, and Duplicate's position-based range on an unsorted
 * list. The last test covers a save/load round trip followed by CleanUp and the bounds of the
 * lookups.
 */
#include "behaviour/TimeLine_Class.h"

#include "model/Support_Stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace behaviour {
namespace {

// Moments given as steps; each moment holds one action named after its step.
CTimeLine Moments(std::vector<std::int32_t> steps) {
  CTimeLine tl;
  for (const std::int32_t step : steps) {
    // Add returns the moment's index, which MomentEvent turns into its event. The one action's
    // name records the step, so later copies and merges show where each action came from.
    tl.MomentEvent(tl.Add(step))->Add(0, 0).act_functionname = QString::number(step);
  }
  return tl;
}

// "step:actions" for each moment.
std::string Show(const CTimeLine& tl) {
  std::string out;
  for (const CTimeLine::Moment& m : tl.s_moments) {
    out += std::to_string(m.step) + ":";
    for (const CAction& a : m.event.e_actions) {
      // Action names are run together with no separator, so "10:010" reads as the action from step
      // 0 followed by the one from step 10.
      out += a.act_functionname.toStdString();
    }
    out += " ";
  }
  return out;
}

TEST(TimeLine, Operations) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> steps;
    std::function<std::int32_t(CTimeLine&)> op;
    std::int32_t result;
    const char* after;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Shift's third argument is where the range starts afterwards, not an offset. Shift(10, 10, -5)
  // is refused because the target is below zero, and Shift(0, 10, kMax) because step 10 would land
  // past the 32-bit range. Spread rounds halves to even: 50% of 5 is 2.5 → 2, and 50% of 7 is 3.5
  // → 4. 100000 × 30000 overflows 32 bits before the division by 100, yet the expected 30000000
  // fits.
  const std::vector<Case> cases = {
      {"add between", {0, 10}, [](CTimeLine& t) { return t.Add(5); }, 1, "0:0 5: 10:10 "},
      {"add existing", {0, 10}, [](CTimeLine& t) { return t.Add(10); }, 1, "0:0 10:10 "},
      {"add negative", {0}, [](CTimeLine& t) { return t.Add(-1); }, -1, "0:0 "},
      {"delete range", {0, 5, 10}, [](CTimeLine& t) { return t.Delete(1, 10); }, 1, "0:0 "},
      {"delete nothing there",
       {0, 10},
       [](CTimeLine& t) { return t.Delete(3, 7); },
       0,
       "0:0 10:10 "},
      {"duplicate nothing there",
       {0, 10},
       [](CTimeLine& t) { return t.Duplicate(3, 7, 20); },
       0,
       "0:0 10:10 "},
      {"duplicate onto a moment",
       {0, 10},
       [](CTimeLine& t) { return t.Duplicate(0, 0, 10); },
       1,
       "0:0 10:100 "},
      {"change", {0, 10}, [](CTimeLine& t) { return t.Change(0, 20); }, 1, "10:10 20:0 "},
      {"change onto a moment",
       {0, 10},
       [](CTimeLine& t) { return t.Change(0, 10); },
       -1,
       "0:0 10:10 "},
      {"change to negative",
       {0, 10},
       [](CTimeLine& t) { return t.Change(0, -3); },
       -1,
       "0:0 10:10 "},
      {"shift merges", {0, 10}, [](CTimeLine& t) { return t.Shift(0, 0, 10); }, 1, "10:010 "},
      {"shift below zero",
       {0, 10},
       [](CTimeLine& t) { return t.Shift(10, 10, -5); },
       0,
       "0:0 10:10 "},
      {"shift past the range",
       {0, 10},
       [kMax](CTimeLine& t) { return t.Shift(0, 10, kMax); },
       0,
       "0:0 10:10 "},
      {"spread halves to even",
       {0, 5, 10},
       [](CTimeLine& t) { return t.Spread(0, 10, 50); },
       1,
       "0:0 2:5 5:10 "},
      {"spread 3.5 up to 4",
       {0, 7},
       [](CTimeLine& t) { return t.Spread(0, 7, 50); },
       1,
       "0:0 4:7 "},
      {"spread without 32-bit overflow",
       {0, 100000},
       [](CTimeLine& t) { return t.Spread(0, 100000, 30000); },
       1,
       "0:0 30000000:100000 "},
      {"spread negative", {0, 5}, [](CTimeLine& t) { return t.Spread(0, 5, -50); }, 0, "0:0 5:5 "},
      {"merge",
       {0, 3, 6, 9},
       [](CTimeLine& t) {
         // Steps 3 and 6 lie in 2..6, so they become one moment at the range start, step 2, with
         // their actions in step order.
         t.Merge(2, 6);
         return 0;
       },
       0,
       "0:0 2:36 9:9 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh time line, so no case sees another's edits.
    CTimeLine tl = Moments(c.steps);
    EXPECT_EQ(c.op(tl), c.result);
    EXPECT_EQ(Show(tl), c.after);
  }
}

TEST(TimeLine, SortKeepsTheExchangeOrderOfEqualSteps) {
  CTimeLine tl;
  for (const auto& [step, name] :
       std::vector<std::pair<std::int32_t, const char*>>{{5, "a"}, {1, "b"}, {5, "c"}, {1, "d"}}) {
    // Moments are pushed straight into s_moments, bypassing Add, so the list starts unsorted as 5,
    // 1, 5, 1.
    CTimeLine::Moment m;
    m.step = step;
    m.event.Add(0, 0).act_functionname = QString::fromLatin1(name);
    tl.s_moments.push_back(m);
  }
  tl.SortMoments();
  // For step 5, c now comes before a, against insertion order; the test pins this exact order.
  // MergeDuplicates then joins each run of equal steps in that order.
  EXPECT_EQ(Show(tl), "1:b 1:d 5:c 5:a ");
  tl.MergeDuplicates();
  EXPECT_EQ(Show(tl), "1:bd 5:ca ");
}

TEST(TimeLine, DuplicateTakesPositionsLikeDelete) {
  // As loaded from a file, unsorted: positions 0..2 run from the first step of at least 0 to
  // the last of at most 5, taking 10 along.
  CTimeLine tl;
  for (const std::int32_t step : {0, 10, 5}) {
    CTimeLine::Moment m;
    m.step = step;
    m.event.Add(0, 0).act_functionname = QString::number(step);
    tl.s_moments.push_back(m);
  }
  // Copies keep their distance from the range start: steps 0, 10 and 5 go to 100, 110 and 105, and
  // the result comes out sorted.
  ASSERT_TRUE(tl.Duplicate(0, 5, 100));
  EXPECT_EQ(Show(tl), "0:0 5:5 10:10 100:0 105:5 110:10 ");
}

TEST(TimeLine, RecordsAndCleanUp) {
  CTimeLine tl = Moments({3, 8});
  tl.Add(20);
  model::CStream out;
  // Moment 20 has no actions, yet it is saved and loaded like the rest, so the round trip compares
  // equal before CleanUp removes it.
  ASSERT_TRUE(tl.SaveToStream(out, false));
  out.SetPosition(0);
  CTimeLine back;
  ASSERT_TRUE(back.LoadFromStream(out));
  EXPECT_EQ(back.s_moments, tl.s_moments);
  back.CleanUp();
  EXPECT_EQ(Show(back), "3:3 8:8 ");
  // Index 5 is past the two remaining moments, so MomentStep gives 0; MomentEvent of -1 gives
  // null.
  EXPECT_EQ(back.MomentStep(5), 0);
  EXPECT_EQ(back.MomentEvent(-1), nullptr);
  EXPECT_EQ(back.Find(8), 1);

  // Only a leading 500 is accepted; a leading 499 or 501 makes the load fail.
  for (const std::int32_t bad : {499, 501}) {
    model::CStream s;
    s.WriteInteger(bad);
    s.SetPosition(0);
    EXPECT_FALSE(back.LoadFromStream(s));
  }
  model::CStream absurd;
  absurd.WriteInteger(500);
  // Even with the accepted leading value, a count of 1 << 29 moments with no data behind it still
  // makes LoadFromStream fail.
  absurd.WriteInteger(1 << 29);
  absurd.SetPosition(0);
  EXPECT_FALSE(back.LoadFromStream(absurd));
}

}  // namespace
}  // namespace behaviour
