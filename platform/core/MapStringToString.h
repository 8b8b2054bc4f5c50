// CMapStringToString: Strings by string; archive form: the count and each key and value.
#pragma once

#include "platform/core/Map.h"
#include "platform/core/String.h"

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(int nBlockSize = 10) : CMap<CString, LPCTSTR, CString, LPCTSTR>(nBlockSize) {}
};
