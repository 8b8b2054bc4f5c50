// CRuntimeClass: the run-time record of a class (its name, its base, its
// schema and, for creatable classes, a factory). The DECLARE_/IMPLEMENT_
// macros in Object.h make one per class; records register themselves so
// that archives can create objects by class name.
#pragma once

#include "platform/core/Types.h"

class CObject;
class CArchive;

// Serial classes whose readers accept older schemas or in the schema number.
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)(); // null: not creatable
    CRuntimeClass* m_pBaseClass;     // null for CObject; may name the class itself
    CRuntimeClass* m_pNextClass;     // registry chain, set on registration

    // A new object of this class, or null when the class is not creatable
    // (or when construction throws std::bad_alloc).
    CObject* CreateObject() const;
    // TRUE when this class is pBaseClass or derives from it. A record that
    // names itself as its base ends the walk instead of looping.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // Looks a registered class up by name (exact, case-sensitive as stored).
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    static CObject* CreateObject(LPCSTR lpszClassName);

    // The archive's class record: WORD schema, WORD name length, the name.
    void Store(CArchive& ar) const;
    // Reads a record and returns the registered class, or null when the name
    // is unknown or malformed. *pwSchemaNum gets the stored schema.
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a record at static initialisation (used by the IMPLEMENT_ macros).
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};
