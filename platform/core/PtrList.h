// CPtrList: List of untyped pointers, not owned (no archive form).
#pragma once

#include "platform/core/List.h"
#include "platform/core/String.h"

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int nBlockSize = 10) : CList<void*, void*>(nBlockSize) {}
};
