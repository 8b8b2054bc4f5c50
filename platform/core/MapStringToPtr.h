// CMapStringToPtr: Untyped pointers by string (no archive form).
#pragma once

#include "platform/core/Map.h"
#include "platform/core/String.h"

class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(int nBlockSize = 10) : CMap<CString, LPCTSTR, void*, void*>(nBlockSize) {}
};
