// CObList: List of object pointers, not owned; archive form: the count and each object with its class.
#pragma once

#include "platform/core/List.h"
#include "platform/core/String.h"

class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int nBlockSize = 10) : CList<CObject*, CObject*>(nBlockSize) {}
};
