#pragma once

#include <cstdint>

namespace platform {

// A real rounded to the nearest whole number, a half going to the even neighbour (2.5 gives 2,
// -1.5 gives -2), the rounding stored files were written with. The result does not depend on the
// floating-point rounding mode in force. Values beyond the int32 range give INT32_MIN or
// INT32_MAX and NaN gives 0.
std::int32_t Round(double value);

// Whether a whole-numbered real can be taken as an int32 as it is (NaN cannot).
constexpr bool FitsInt32(double value) {
  return value >= -2147483648.0 && value <= 2147483647.0;
}

}  // namespace platform
