/*
 * Links class records into one locked chain, newest first, and finds them again by name. Load
 * reads a name from an archive and passes it to FromName, whose record can then build objects
 * through its factory. Store writes schema, length and name in the order Load reads them.
 */
#include "platform/core/RuntimeClass.h"

#include "platform/core/Archive.h"
#include "platform/core/Object.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// Registration happens during static initialisation, lookups later from
// any thread; both go through this lock.
std::mutex& RegistryLock()
{
    // Built on first use, so records registering from other source files find the lock ready
    // whatever the initialisation order.
    static std::mutex m;
    return m;
}

CRuntimeClass*& RegistryHead()
{
    static CRuntimeClass* head = nullptr;
    return head;
}

// Longest class name an archive may carry; longer ones are damage.
constexpr WORD kMaxClassNameLength = 64;

} // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    // Linking a record twice would overwrite its m_pNextClass and could turn the chain into a
    // loop.
    for (CRuntimeClass* p = RegistryHead(); p != nullptr; p = p->m_pNextClass)
        if (p == pNewClass)
            return;
    pNewClass->m_pNextClass = RegistryHead();
    RegistryHead() = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr)
        return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    const CRuntimeClass* p = this;
    while (p != nullptr) {
        if (p == pBaseClass)
            return TRUE;
        if (p->m_pBaseClass == p)
            break;
        p = p->m_pBaseClass;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (lpszClassName == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(RegistryLock());
    for (CRuntimeClass* p = RegistryHead(); p != nullptr; p = p->m_pNextClass)
        if (std::strcmp(p->m_lpszClassName, lpszClassName) == 0)
            return p;
    // CObject's own record is defined without a registrar.
    if (std::strcmp(lpszClassName, "CObject") == 0)
        return &CObject::classCObject;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* p = FromName(lpszClassName);
    return p ? p->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    const WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    // The cast keeps the low 16 bits: schema 0x80000001 is stored as 1, without the
    // VERSIONABLE_SCHEMA bit.
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    if (pwSchemaNum)
        *pwSchemaNum = wSchema;
    // Checked before the read, so at most 64 bytes enter the 65-byte buffer and the terminator
    // fits. *pwSchemaNum is already set even when null is returned.
    if (nLen == 0 || nLen > kMaxClassNameLength)
        return nullptr;
    char szName[kMaxClassNameLength + 1] = {};
    if (ar.Read(szName, nLen) != nLen)
        return nullptr;
    szName[nLen] = '\0';
    return FromName(szName);
}
