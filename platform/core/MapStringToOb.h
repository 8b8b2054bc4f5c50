// CMapStringToOb: Object pointers by string, not owned; archive form: the count and each key and object.
#pragma once

#include "platform/core/Map.h"
#include "platform/core/String.h"

class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(int nBlockSize = 10) : CMap<CString, LPCTSTR, CObject*, CObject*>(nBlockSize) {}
};
