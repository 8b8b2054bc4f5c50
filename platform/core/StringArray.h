// CStringArray: Strings; archive form: the count and each string.
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray() = default;
};
