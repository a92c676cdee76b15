#include "platform/value/random.hpp"

#include <random>

namespace vorel::platform {

long long randomInt(long long lo, long long hi) {
  // Process state, like the settings table: one generator for the run.
  static std::mt19937_64 engine{std::random_device{}()};
  if (lo > hi) std::swap(lo, hi);
  return std::uniform_int_distribution<long long>(lo, hi)(engine);
}

}  // namespace vorel::platform
