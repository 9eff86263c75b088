/*
 * Pins down platform::Round. Halves go to the even neighbour, other values go to the nearest
 * integer, values beyond the int32 range saturate at its ends, and NaN gives 0. Every case runs
 * under each of the four floating-point rounding modes, inside a scope object that sets the mode
 * and later puts the previous one back.
 */
#include "platform/Support_Round.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct RoundCase {
  double value;
  std::int32_t expected;
};

// Examples: 1.5 and 2.5 both give 2, and -2.5 gives -2. 2147483647.5 rounds to the even
// 2147483648, which lies past the range and saturates to kMax. 4503599627370497.0 lies above 2^52,
// where every double is already an integer.
const RoundCase kCases[] = {
    {0.0, 0},
    {-0.0, 0},
    {0.5, 0},
    {1.5, 2},
    {2.5, 2},
    {3.5, 4},
    {-0.5, 0},
    {-1.5, -2},
    {-2.5, -2},
    {2.4, 2},
    {2.6, 3},
    {-2.4, -2},
    {-2.6, -3},
    // The largest double below a half: adding 0.5 and truncating gives 1.
    {0.49999999999999994, 0},
    {-0.49999999999999994, 0},
    {0.5000000000000001, 1},
    {1.4999999999999998, 1},
    {std::numeric_limits<double>::denorm_min(), 0},
    {2147483646.5, 2147483646},
    {2147483647.0, kMax},
    {2147483647.4, kMax},
    {2147483647.5, kMax},
    {2147483648.0, kMax},
    {-2147483647.5, kMin},
    {-2147483648.0, kMin},
    {-2147483648.4, kMin},
    {-2147483648.5, kMin},
    {-2147483649.0, kMin},
    {4503599627370497.0, kMax},
    {1e300, kMax},
    {-1e300, kMin},
    {std::numeric_limits<double>::infinity(), kMax},
    {-std::numeric_limits<double>::infinity(), kMin},
    {std::numeric_limits<double>::quiet_NaN(), 0},
};

// Sets the rounding mode for its own lifetime and restores the mode it found at construction.
// Copying is deleted so that the restore runs exactly once.
class RoundingModeScope {
 public:
  explicit RoundingModeScope(int mode) : m_previous(std::fegetround()) { std::fesetround(mode); }
  ~RoundingModeScope() { std::fesetround(m_previous); }
  RoundingModeScope(const RoundingModeScope&) = delete;
  RoundingModeScope& operator=(const RoundingModeScope&) = delete;

 private:
  int m_previous;
};

// The same table under every rounding mode: an implementation built on rint() or nearbyint()
// passes in the default mode only.
TEST(SupportRound, HalvesGoToEvenAndBoundsSaturateInEveryRoundingMode) {
  const struct {
    int mode;
    const char* name;
  } modes[] = {{FE_TONEAREST, "to nearest"},
               {FE_UPWARD, "upward"},
               {FE_DOWNWARD, "downward"},
               {FE_TOWARDZERO, "toward zero"}};
  // The scope lasts for one mode's pass, so each mode starts from the restored state and the test
  // ends in the mode it began with.
  for (const auto& [mode, name] : modes) {
    const RoundingModeScope scope(mode);
    for (const RoundCase& c : kCases) {
      // Hex-float output shows the exact double, which decimal printing could hide for values such
      // as the one just below a half.
      SCOPED_TRACE(testing::Message() << name << ", " << std::hexfloat << c.value);
      EXPECT_EQ(platform::Round(c.value), c.expected);
    }
  }
}

}  // namespace
