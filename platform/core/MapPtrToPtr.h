// CMapPtrToPtr: Untyped pointers by pointer (no archive form).
#pragma once

#include "platform/core/Map.h"
#include "platform/core/String.h"

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int nBlockSize = 10) : CMap<void*, void*, void*, void*>(nBlockSize) {}
};
