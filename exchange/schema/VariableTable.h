// The schema of the text interchange form: for every kind of record, the
// variables it may carry with their ids, constant names, value types and
// the text names under which they are read and written.
#pragma once

#include "platform/core/Types.h"

enum TextVarType {
    TVT_INT = 0,
    TVT_PCH = 1,
    TVT_SUBCHUNK = 2,
    TVT_DOUBLE = 3,
    TVT_BOOL = 4,
    TVT_BYTEARRAY = 5,
};

struct VariableDescriptor {
    int id;
    char constantName[40];
    TextVarType type;
    char textName[40];
};

// A view of one array of rows; owns nothing.
class CVariableTable {
public:
    CVariableTable(const VariableDescriptor* pRows, int nCount) : m_pRows(pRows), m_nCount(nCount) {}
    virtual ~CVariableTable() = default;

    // The first row whose text name equals the name exactly (the reader
    // passes upper-cased names), or null.
    const VariableDescriptor* FindByName(const char* pszName) const;
    // The first row with the id, or null.
    const VariableDescriptor* FindById(int nId) const;

    int GetCount() const { return m_nCount; }
    const VariableDescriptor* GetRow(int nIndex) const
    {
        return (nIndex >= 0 && nIndex < m_nCount) ? &m_pRows[nIndex] : nullptr;
    }

private:
    const VariableDescriptor* m_pRows;
    int m_nCount;
};
