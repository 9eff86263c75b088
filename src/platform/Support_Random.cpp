/*
 * Holds one Mersenne Twister, created on the first call, that seeding and both draw functions
 * share, so a seed fixes every later draw in order.
 */
#include "platform/Support_Random.h"

namespace platform {

std::mt19937& RandomGenerator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

void SeedRandom(std::uint32_t seed) {
  RandomGenerator().seed(seed);
}

int RandomInt(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(RandomGenerator());
}

double RandomReal() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(RandomGenerator());
}

}  // namespace platform
