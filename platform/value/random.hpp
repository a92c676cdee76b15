#pragma once
// Random integers for generated names and ids.

namespace vorel::platform {

// A uniformly drawn integer in [lo, hi] (the bounds are swapped when given the
// wrong way round). Seeded once per process from the system's entropy source,
// so two processes started in the same second still draw different numbers.
long long randomInt(long long lo, long long hi);

}  // namespace vorel::platform
