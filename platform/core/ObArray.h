// CObArray: Object pointers, not owned; archive form: the count and each object with its class.
#pragma once

#include "platform/core/Array.h"
#include "platform/core/String.h"

class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    CObArray() = default;
};
