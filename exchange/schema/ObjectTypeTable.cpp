/*
 * Builds one variable table per type entry and finds it by type name. A table has the same index
 * as its entry. The entries are only pointed to, so they must outlive this object.
 */
#include "exchange/schema/ObjectTypeTable.h"

#include <cstring>

CObjectTypeTable::CObjectTypeTable(const ObjectTypeEntry* pEntries, int nCount)
    : m_pEntries(pEntries), m_nCount(nCount > 0 ? nCount : 0)
{
    for (int i = 0; i < m_nCount; ++i)
        m_Tables.push_back(new CVariableTable(m_pEntries[i].pRows, m_pEntries[i].nCount));
}

CObjectTypeTable::~CObjectTypeTable()
{
    for (CVariableTable* table : m_Tables)
        delete table;
}

CVariableTable* CObjectTypeTable::FindVariableTable(const char* pszTypeName) const
{
    if (pszTypeName) {
        for (int i = 0; i < m_nCount; ++i)
            if (std::strcmp(m_pEntries[i].typeName, pszTypeName) == 0)
                return m_Tables[static_cast<size_t>(i)];
    }
    if (m_Tables.empty()) {
        // Shared by objects without entries, so they need not delete it.
        static CVariableTable empty(nullptr, 0);
        return &empty;
    }
    return m_Tables[0];
}
