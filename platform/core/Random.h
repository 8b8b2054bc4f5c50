// The C library's random numbers as the program computes with them: the
// classic linear congruential generator (seed * 214013 + 2531011, the value
// being bits 16 to 30 of the new seed), values 0 to 32767, seed 1 until the
// first srand. Like the platform's, the seed belongs to the calling thread.
//
// Program code calls AppRand()/AppSrand() and compares with APP_RAND_MAX
// where the original used rand()/srand() and RAND_MAX. glibc's own rand
// (RAND_MAX 2147483647, another sequence) is left alone: shuffles, test
// orders and generated names stay the same as on the platform for the same
// seed.
#pragma once

#include "platform/core/Types.h"

constexpr int APP_RAND_MAX = 32767;

namespace platform {

int Rand();
void SRand(unsigned int seed);

} // namespace platform

inline int AppRand() { return platform::Rand(); }
inline void AppSrand(unsigned int seed) { platform::SRand(seed); }
