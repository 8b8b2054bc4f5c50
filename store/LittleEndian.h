// Reading and writing little-endian fields of stored forms, at any alignment.
#pragma once

#include "platform/core/Types.h"

#include <cstring>

inline int32_t GetLE32(const void* p)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    // Each byte is widened to unsigned before its shift: a top byte of 0x80 or more shifted as an
    // int would run into the sign. The bytes 78 56 34 12 give 0x12345678.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

inline uint32_t GetLEU32(const void* p)
{
    return static_cast<uint32_t>(GetLE32(p));
}

inline WORD GetLE16(const void* p)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    return static_cast<WORD>(b[0] | (b[1] << 8));
}

inline void PutLE32(void* p, uint32_t v)
{
    BYTE* b = static_cast<BYTE*>(p);
    b[0] = static_cast<BYTE>(v);
    b[1] = static_cast<BYTE>(v >> 8);
    b[2] = static_cast<BYTE>(v >> 16);
    b[3] = static_cast<BYTE>(v >> 24);
}

inline void PutLE16(void* p, WORD v)
{
    BYTE* b = static_cast<BYTE*>(p);
    b[0] = static_cast<BYTE>(v);
    b[1] = static_cast<BYTE>(v >> 8);
}

inline double GetLEDouble(const void* p)
{
    uint64_t v = 0;
    const BYTE* b = static_cast<const BYTE*>(p);
    // Starts at byte 7, the most significant, so that each shift makes room for the next lower
    // byte.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | b[i];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

inline void PutLEDouble(void* p, double d)
{
    uint64_t v;
    // memcpy takes the double's bits as they are; a cast would convert the value instead.
    std::memcpy(&v, &d, sizeof v);
    BYTE* b = static_cast<BYTE*>(p);
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<BYTE>(v >> (8 * i));
}
