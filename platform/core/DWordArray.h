// CDWordArray: 32-bit words; archive form: the count and the words.
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    CDWordArray() = default;
};
