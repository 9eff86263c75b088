/*
 * Keeps a time line's moments in a vector sorted by step and edits that vector in place. Lookups
 * scan it linearly. Add relies on the ascending order to find where a new step belongs, and range
 * operations go through Range, which turns a step interval into positions. Duplicate, Shift and
 * Spread check every new step against 0..INT32_MAX before writing anything and change nothing when
 * one fails. Afterwards they restore order with SortMoments and then MergeDuplicates, which needs
 * equal steps to sit next to each other. A pointer from MomentEvent points into the vector and
 * goes stale after any insert or erase.
 */
#include "behaviour/TimeLine_Class.h"

#include "model/Support_Stream.h"

#include <algorithm>
#include <limits>

namespace behaviour {

namespace {

// The only version read or written; LoadFromStream refuses any other.
constexpr std::int32_t kVersion = 500;
// A step and an event record's version and count.
constexpr std::size_t kMinMoment = 3 * 4;

// Whether a step computed in 64 bits still fits a stored step.
bool ValidStep(std::int64_t step) {
  return step >= 0 && step <= std::numeric_limits<std::int32_t>::max();
}

// num / 100 rounded to the nearest integer, halves to even; num is not negative.
std::int64_t DivideBy100HalfEven(std::int64_t num) {
  const std::int64_t q = num / 100;
  const std::int64_t r = num % 100;
  // For 250, q is 2 and r is 50 with q even, giving 2; 350 gives 4 and 251 gives 3.
  if (r > 50 || (r == 50 && q % 2 != 0)) {
    return q + 1;
  }
  return q;
}

}  // namespace

CEvent* CTimeLine::MomentEvent(std::int32_t index) {
  // Points into s_moments, so it goes stale once moments are inserted or erased.
  return index >= 0 && index < Count() ? &s_moments[static_cast<std::size_t>(index)].event
                                       : nullptr;
}

std::int32_t CTimeLine::MomentStep(std::int32_t index) const {
  return index >= 0 && index < Count() ? s_moments[static_cast<std::size_t>(index)].step : 0;
}

void CTimeLine::CleanUp() {
  std::erase_if(s_moments, [](const Moment& m) { return m.event.Empty(); });
}

std::int32_t CTimeLine::Find(std::int32_t step) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (s_moments[static_cast<std::size_t>(i)].step == step) {
      return i;
    }
  }
  return -1;
}

std::int32_t CTimeLine::Add(std::int32_t step) {
  if (step < 0) {
    return -1;
  }
  // at ends one past the last smaller step. With steps 0, 5, 10, step 7 gives at 2, so 7 goes
  // before 10, while step 5 gives at 1 and returns the existing moment.
  std::int32_t at = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    if (s_moments[static_cast<std::size_t>(i)].step < step) {
      at = i + 1;
    }
  }
  if (at < Count() && s_moments[static_cast<std::size_t>(at)].step == step) {
    return at;
  }
  s_moments.insert(s_moments.begin() + at, Moment{step, {}});
  return at;
}

std::optional<std::pair<std::size_t, std::size_t>> CTimeLine::Range(std::int32_t fromst,
                                                                    std::int32_t tillst) const {
  const auto first = std::find_if(s_moments.begin(), s_moments.end(),
                                  [&](const Moment& m) { return m.step >= fromst; });
  const auto last = std::find_if(s_moments.rbegin(), s_moments.rend(),
                                 [&](const Moment& m) { return m.step <= tillst; });
  // last.base() is one past the last moment with step <= tillst, which makes the pair half-open.
  // With steps 0, 5, 10, from 3 till 7 gives [1, 2). From 6 till 4 finds 10 first and 0 last, base
  // 1 <= 2, so the result is none.
  if (first == s_moments.end() || last == s_moments.rend() || last.base() <= first) {
    return std::nullopt;
  }
  return std::pair{static_cast<std::size_t>(first - s_moments.begin()),
                   static_cast<std::size_t>(last.base() - s_moments.begin())};
}

bool CTimeLine::Delete(std::int32_t fromst, std::int32_t tillst) {
  const auto range = Range(fromst, tillst);
  if (!range) {
    return false;
  }
  s_moments.erase(s_moments.begin() + static_cast<std::ptrdiff_t>(range->first),
                  s_moments.begin() + static_cast<std::ptrdiff_t>(range->second));
  return true;
}

bool CTimeLine::Duplicate(std::int32_t fromst, std::int32_t tillst, std::int32_t tost) {
  const auto range = Range(fromst, tillst);
  if (!range) {
    return false;
  }
  // The offset comes from fromst, not from the first moment's step: with fromst 10 and tost 30, a
  // moment at 12 lands on 32.
  const std::int64_t delta = std::int64_t{tost} - fromst;
  // Copies are built apart, so a refused step leaves the moments untouched.
  std::vector<Moment> copies;
  for (std::size_t i = range->first; i < range->second; ++i) {
    const Moment& m = s_moments[i];
    if (!ValidStep(m.step + delta)) {
      return false;
    }
    copies.push_back({static_cast<std::int32_t>(m.step + delta), m.event});
  }
  s_moments.insert(s_moments.end(), copies.begin(), copies.end());
  // Sorting puts the copies next to moments of the same step, so MergeDuplicates can join them.
  SortMoments();
  MergeDuplicates();
  return true;
}

std::int32_t CTimeLine::Change(std::int32_t step, std::int32_t newstep) {
  const std::int32_t index = Find(step);
  // These checks make Add below return the place of a new moment, never an existing one or -1.
  if (index < 0 || newstep < 0 || Find(newstep) >= 0) {
    return -1;
  }
  // The actions are moved out before the erase, which would otherwise destroy them.
  CEvent actions = std::move(s_moments[static_cast<std::size_t>(index)].event);
  s_moments.erase(s_moments.begin() + index);
  const std::int32_t at = Add(newstep);
  s_moments[static_cast<std::size_t>(at)].event = std::move(actions);
  return at;
}

template <typename NewStep>
bool CTimeLine::Restep(std::int32_t fromst, std::int32_t tillst, NewStep newStep) {
  // Every new step is checked before any is written, so a refusal changes nothing.
  for (const Moment& m : s_moments) {
    if (m.step >= fromst && m.step <= tillst && !ValidStep(newStep(m.step))) {
      return false;
    }
  }
  for (Moment& m : s_moments) {
    if (m.step >= fromst && m.step <= tillst) {
      m.step = static_cast<std::int32_t>(newStep(m.step));
    }
  }
  SortMoments();
  MergeDuplicates();
  return true;
}

bool CTimeLine::Shift(std::int32_t fromst, std::int32_t tillst, std::int32_t tost) {
  const std::int64_t delta = std::int64_t{tost} - fromst;
  return Restep(fromst, tillst, [delta](std::int64_t step) { return step + delta; });
}

bool CTimeLine::Spread(std::int32_t fromst, std::int32_t tillst, std::int32_t perc) {
  if (perc < 0) {
    return false;
  }
  return Restep(fromst, tillst, [fromst, perc](std::int64_t step) {
    // step is at least fromst here, so the product is not negative. For fromst 10 and perc 150,
    // step 13 gives 450, and 4.5 rounds to 4, so 14; step 11 gives 1.5, which rounds to 2, so 12.
    return fromst + DivideBy100HalfEven((step - fromst) * perc);
  });
}

void CTimeLine::Merge(std::int32_t fromst, std::int32_t tillst) {
  // Makes sure a moment at fromst exists; -1 only for a negative fromst.
  const std::int32_t at = Add(fromst);
  if (at < 0) {
    return;
  }
  const auto next = static_cast<std::size_t>(at) + 1;
  // next stays fixed: each erase pulls the following moment into that position, until one lies
  // beyond tillst.
  while (next < s_moments.size() && s_moments[next].step <= tillst) {
    s_moments[static_cast<std::size_t>(at)].event.Merge(s_moments[next].event);
    s_moments.erase(s_moments.begin() + static_cast<std::ptrdiff_t>(next));
  }
}

void CTimeLine::MergeDuplicates() {
  // Walking from the end keeps lower indices valid across erases. For three equal steps a, b, c, b
  // takes c's actions first, then a takes b's, so a ends up with all three.
  for (std::int32_t i = Count() - 2; i >= 0; --i) {
    const auto a = static_cast<std::size_t>(i);
    if (s_moments[a + 1].step == s_moments[a].step) {
      s_moments[a].event.Merge(s_moments[a + 1].event);
      s_moments.erase(s_moments.begin() + static_cast<std::ptrdiff_t>(a + 1));
    }
  }
}

void CTimeLine::SortMoments() {
  // The editors have always ordered equal steps by this exchange sort, which decides whose
  // actions come first when duplicates merge; a stable sort would give another order.
  for (std::size_t i = 0; i < s_moments.size(); ++i) {
    for (std::size_t j = i + 1; j < s_moments.size(); ++j) {
      if (s_moments[j].step < s_moments[i].step) {
        std::swap(s_moments[i], s_moments[j]);
      }
    }
  }
}

void CTimeLine::Adjust(const TResourceMaps& maps) {
  for (Moment& m : s_moments) {
    m.event.Adjust(maps);
  }
}

bool CTimeLine::LoadFromStream(model::CStream& str) {
  // Clearing first means a failed read leaves the time line empty rather than half loaded.
  Clear();
  if (str.ReadInteger() != kVersion) {
    return false;
  }
  const std::int32_t count = str.ReadInteger();
  // A count larger than the remaining bytes could hold is refused before anything is allocated.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kMinMoment) {
    return false;
  }
  // Moments replace s_moments only once all have read, and their steps are kept as stored, without
  // sorting.
  std::vector<Moment> moments(static_cast<std::size_t>(count));
  for (Moment& m : moments) {
    m.step = str.ReadInteger();
    if (!m.event.LoadFromStream(str)) {
      return false;
    }
  }
  s_moments = std::move(moments);
  return true;
}

bool CTimeLine::SaveToStream(model::CStream& str, bool /*exemode*/) {
  str.WriteInteger(kVersion);
  str.WriteInteger(Count());
  for (Moment& m : s_moments) {
    str.WriteInteger(m.step);
    m.event.SaveToStream(str);
  }
  return true;
}

std::unique_ptr<model::CRecord> CTimeLine::Clone() const {
  return std::make_unique<CTimeLine>(*this);
}

}  // namespace behaviour
