// CByteArray: Bytes; its archive form is the count and the bytes.
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    CByteArray() = default;
};
