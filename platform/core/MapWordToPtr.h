// CMapWordToPtr: Untyped pointers by 16-bit key (no archive form).
#pragma once

#include "platform/core/Map.h"
#include "platform/core/String.h"

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(int nBlockSize = 10) : CMap<WORD, WORD, void*, void*>(nBlockSize) {}
};
