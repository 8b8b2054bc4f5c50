/*
 * Stores a book's file and display names in fixed buffers, which the setters fill and end with a
 * zero byte.
 */
#include "store/model/TestBookEntry.h"

#include <cstring>

namespace {

void CopyName(char* target, const char* source)
{
    size_t n = source ? std::strlen(source) : 0;
    if (n > CTestBookEntry::kNameSize - 1)
        n = CTestBookEntry::kNameSize - 1;
    // A null source leaves n at 0 and must not reach memcpy; the target then becomes an empty
    // string.
    if (n)
        std::memcpy(target, source, n);
    target[n] = 0;
}

} // namespace

CTestBookEntry::CTestBookEntry() : m_bInclude(0), m_nQuestionTotal(0), m_nToAsk(0), m_nOrder(0)
{
    std::memset(m_szBookFile, 0, sizeof(m_szBookFile));
    std::memset(m_szBookName, 0, sizeof(m_szBookName));
}

void CTestBookEntry::SetBookFile(const char* pszFile)
{
    CopyName(m_szBookFile, pszFile);
}

void CTestBookEntry::SetBookName(const char* pszName)
{
    CopyName(m_szBookName, pszName);
}
