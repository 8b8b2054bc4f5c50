/*
 * Rand updates the seed before taking bits from it, so seed 1 yields 41.
 */
#include "platform/core/Random.h"

namespace platform {

namespace {
thread_local unsigned int t_seed = 1;
}

int Rand()
{
    t_seed = t_seed * 214013u + 2531011u;
    return static_cast<int>((t_seed >> 16) & 0x7FFFu);
}

void SRand(unsigned int seed)
{
    t_seed = seed;
}

} // namespace platform
