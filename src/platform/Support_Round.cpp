#include "platform/Support_Round.h"

#include <cmath>
#include <limits>

namespace platform {

std::int32_t Round(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  // The bounds are halves, so they are exact doubles; the halves themselves round to a value
  // outside the range (2147483648) or to the bound (-2147483648).
  if (value >= 2147483647.5) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value <= -2147483648.5) {
    return std::numeric_limits<std::int32_t>::min();
  }
  // floor() and the subtraction are exact in every rounding mode, unlike nearbyint() or adding
  // and subtracting 0.5.
  const double below = std::floor(value);
  const double fraction = value - below;
  auto result = static_cast<std::int64_t>(below);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) {
    ++result;
  }
  return static_cast<std::int32_t>(result);
}

}  // namespace platform
