// What a memory peak measured in a test may reach for a budget of a given
// size. Under AddressSanitizer every byte the program takes has an eighth
// of a byte of shadow beside it, which the peak counts too.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTSUPPORT_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESTSUPPORT_UNDER_ASAN 1
#endif

namespace testsupport {

constexpr long long PeakAllowance(long long nBudget)
{
#ifdef TESTSUPPORT_UNDER_ASAN
    return nBudget * 9 / 8;
#else
    return nBudget;
#endif
}

} // namespace testsupport
