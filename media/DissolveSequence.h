// CDissolveSequence: the cell order of the block dissolve, a linear
// congruential sequence over the N cells of one block that visits every
// cell once in N calls (odd increment, multiplier 5 modulo 8). The block
// size is module-wide: 4 x 4, 8 x 8 or 16 x 16 cells (the default).
#pragma once

class CDissolveSequence {
public:
    CDissolveSequence();
    unsigned Next();

    // e = 2, 3 or 4 sets blocks of 2^e x 2^e cells and returns 1; any other
    // value changes nothing and returns 0.
    static int SetDissolveBlockOrder(int e);
    static unsigned GetCellCount();

    unsigned m_nState;
    unsigned m_nMultiplier;
    unsigned m_nIncrement;
};
