#pragma once

#include "behaviour/Event_Class.h"
#include "model/Support_Record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace behaviour {

// A time line: moments (step numbers) in ascending order, each with its actions. Every editing
// operation keeps the order; step numbers are never negative and never leave the 32-bit range,
// so an operation that would make one so is refused and changes nothing.
class CTimeLine final : public model::CRecord {
 public:
  struct Moment {
    std::int32_t step = 0;
    CEvent event;
    friend bool operator==(const Moment&, const Moment&) = default;
  };
  std::vector<Moment> s_moments;

  std::int32_t Count() const { return static_cast<std::int32_t>(s_moments.size()); }
  // None, or step 0, outside 0..count - 1.
  CEvent* MomentEvent(std::int32_t index);
  std::int32_t MomentStep(std::int32_t index) const;

  void Clear() override { s_moments.clear(); }
  void Assign(const CTimeLine& obj) { s_moments = obj.s_moments; }
  // Drops the moments without actions.
  void CleanUp();

  // The index of the moment with that step, or -1.
  std::int32_t Find(std::int32_t step) const;
  // The index of the moment with that step, made empty at its place when there is none; -1 for
  // a negative step.
  std::int32_t Add(std::int32_t step);
  // Removes the moments from `fromst` to `tillst`; false when none lies there.
  bool Delete(std::int32_t fromst, std::int32_t tillst);
  // Copies of the moments from the first with a step of at least `fromst` to the last with a step
  // of at most `tillst` (by position, as Delete takes them), moved by tost - fromst and merged
  // where they land.
  bool Duplicate(std::int32_t fromst, std::int32_t tillst, std::int32_t tost);
  // The new index, or -1 when no moment has `step`, one already has `newstep`, or it is negative.
  std::int32_t Change(std::int32_t step, std::int32_t newstep);
  // Moves the moments in the range by tost - fromst, merging where they land.
  bool Shift(std::int32_t fromst, std::int32_t tillst, std::int32_t tost);
  // Stretches the range from `fromst` by `perc` percent, rounding halves to even.
  bool Spread(std::int32_t fromst, std::int32_t tillst, std::int32_t perc);
  // Everything up to `tillst` joins the moment `fromst`.
  void Merge(std::int32_t fromst, std::int32_t tillst);
  void MergeDuplicates();
  // The editors' exchange sort: moments with equal steps may change places, which decides whose
  // actions come first when duplicates merge.
  void SortMoments();
  void Adjust(const TResourceMaps& maps);

  // Version 500, moments as stored. False on another version, an absurd count or a moment whose
  // actions do not read.
  bool LoadFromStream(model::CStream& str) override;
  bool SaveToStream(model::CStream& str, bool exemode) override;
  std::unique_ptr<model::CRecord> Clone() const override;

 private:
  // Positions [first, second) from the first moment with a step of at least `fromst` to the last
  // with a step of at most `tillst`; none when that is empty.
  std::optional<std::pair<std::size_t, std::size_t>> Range(std::int32_t fromst,
                                                           std::int32_t tillst) const;
  // Sets each moment in the range to step(old) when every new step is valid; false otherwise.
  template <typename NewStep>
  bool Restep(std::int32_t fromst, std::int32_t tillst, NewStep newStep);
};

}  // namespace behaviour
