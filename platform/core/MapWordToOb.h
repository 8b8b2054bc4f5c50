// CMapWordToOb: Object pointers by 16-bit key, not owned; archive form: the count and each key and object.
#pragma once

#include "platform/core/Map.h"
#include "platform/core/String.h"

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
    DECLARE_SERIAL(CMapWordToOb)
public:
    explicit CMapWordToOb(int nBlockSize = 10) : CMap<WORD, WORD, CObject*, CObject*>(nBlockSize) {}
};
