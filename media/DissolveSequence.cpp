/*
 * Produces cell numbers in scrambled order with a linear congruential generator, whose size is
 * shared by all sequences and is best set before one is constructed, since the constructor draws
 * its numbers for the current size.
 */
#include "media/DissolveSequence.h"

#include "foundation/GlobalHelpers.h"

namespace {

// The odd primes below 256, rising.
const unsigned kIncrements[] = {3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,
                                53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107, 109,
                                113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181, 191,
                                193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251};
static_assert(sizeof(kIncrements) / sizeof(kIncrements[0]) == 53);

// How many of them lie below N for each exponent (N = 1 << 2e).
const int kCountByExponent[] = {0, 1, 5, 17, 53};

int g_nExponent = 4;
unsigned g_nCells = 256;

} // namespace

CDissolveSequence::CDissolveSequence()
{
    // A multiplier of the form 8k + 5 with an odd increment gives the full period for a
    // power-of-two size: no cell repeats until all have come.
    m_nMultiplier = static_cast<unsigned>(RandomNumber(static_cast<int>(g_nCells >> 3))) * 8u + 5u;
    m_nState = static_cast<unsigned>(RandomNumber(static_cast<int>(g_nCells)));
    m_nIncrement = kIncrements[RandomNumber(kCountByExponent[g_nExponent])];
}

unsigned CDissolveSequence::Next()
{
    // The mask is the modulo: with 16 cells, multiplier 5, increment 3 and state 3, 18 becomes 2.
    m_nState = (m_nState * m_nMultiplier + m_nIncrement) & (g_nCells - 1);
    return m_nState;
}

int CDissolveSequence::SetDissolveBlockOrder(int e)
{
    if (e < 2 || e > 4)
        return 0;
    g_nExponent = e;
    g_nCells = 1u << (2 * e);
    return 1;
}

unsigned CDissolveSequence::GetCellCount()
{
    return g_nCells;
}
