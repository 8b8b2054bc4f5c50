// CPtrArray: Untyped pointers, not owned (no archive form).
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray() = default;
};
