#pragma once

#include <cstdint>
#include <random>

namespace platform {

// The one random generator of the process. It is seeded once, from the system's entropy, on
// first use; tests seed it to get repeatable draws.
std::mt19937& RandomGenerator();
void SeedRandom(std::uint32_t seed);

// A whole number drawn uniformly from low..high, both included (low <= high).
int RandomInt(int low, int high);
// A real drawn uniformly from [0, 1).
double RandomReal();

}  // namespace platform
