// The object types of the text interchange form, each with its variable
// table. Unknown type names take the NULL type, entry 0.
#pragma once

#include "exchange/schema/VariableTable.h"

#include <vector>

struct ObjectTypeEntry {
    char typeName[40];
    const VariableDescriptor* pRows;
    int nCount;
};

class CObjectTypeTable {
public:
    CObjectTypeTable(const ObjectTypeEntry* pEntries, int nCount);
    virtual ~CObjectTypeTable();
    CObjectTypeTable(const CObjectTypeTable&) = delete;
    CObjectTypeTable& operator=(const CObjectTypeTable&) = delete;

    // The table of the first entry whose name equals the type name exactly
    // (case-sensitive); the NULL type's table otherwise. Never null.
    CVariableTable* FindVariableTable(const char* pszTypeName) const;

    int GetCount() const { return m_nCount; }
    const ObjectTypeEntry* GetEntry(int nIndex) const
    {
        return (nIndex >= 0 && nIndex < m_nCount) ? &m_pEntries[nIndex] : nullptr;
    }

private:
    const ObjectTypeEntry* m_pEntries;
    int m_nCount;
    std::vector<CVariableTable*> m_Tables;
};
