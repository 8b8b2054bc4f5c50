/*
 * Searches the schema rows from the front, so of two rows with the same key the earlier wins;
 * results point into the viewed array.
 */
#include "exchange/schema/VariableTable.h"

#include <cstring>

const VariableDescriptor* CVariableTable::FindByName(const char* pszName) const
{
    if (!pszName)
        return nullptr;
    for (int i = 0; i < m_nCount; ++i)
        if (std::strcmp(m_pRows[i].textName, pszName) == 0)
            return &m_pRows[i];
    return nullptr;
}

const VariableDescriptor* CVariableTable::FindById(int nId) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (m_pRows[i].id == nId)
            return &m_pRows[i];
    return nullptr;
}
