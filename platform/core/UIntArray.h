// CUIntArray: Unsigned ints (no archive form, as in the framework).
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
public:
    CUIntArray() = default;
};
