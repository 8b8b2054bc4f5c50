// CWordArray: 16-bit words; archive form: the count and the words.
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    CWordArray() = default;
};
