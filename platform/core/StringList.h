// CStringList: List of strings; archive form: the count and each string.
#pragma once

#include "platform/core/List.h"
#include "platform/core/String.h"

class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(int nBlockSize = 10) : CList<CString, const CString&>(nBlockSize) {}
};
