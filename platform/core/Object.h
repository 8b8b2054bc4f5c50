// CObject, the root of the framework's classes, and the macros that give a
// class its run-time record:
//   DECLARE_DYNAMIC(C)  / IMPLEMENT_DYNAMIC(C, Base)          name, IsKindOf
//   DECLARE_DYNCREATE(C)/ IMPLEMENT_DYNCREATE(C, Base)        + CreateObject
//   DECLARE_SERIAL(C)   / IMPLEMENT_SERIAL(C, Base, schema)   + archives
//   RUNTIME_CLASS(C)
// The macros also work in a class that does not derive from CObject (some
// image classes keep a record for their name only): DECLARE_DYNAMIC then
// adds the static record and a virtual GetRuntimeClass and nothing else.
// Like the framework's, each DECLARE_ macro leaves the class in "public:".
#pragma once

#include "platform/core/RuntimeClass.h"
#include "platform/core/Types.h"

class CArchive;
class CDumpContext;

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// GetRuntimeClass cannot say "override" (the macro also serves classes that
// do not derive from CObject), so clang's warning about it is silenced here.
#ifdef __clang__
#define BREVAL_NO_OVERRIDE_WARNING_BEGIN \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"")
#define BREVAL_NO_OVERRIDE_WARNING_END _Pragma("clang diagnostic pop")
#else
#define BREVAL_NO_OVERRIDE_WARNING_BEGIN
#define BREVAL_NO_OVERRIDE_WARNING_END
#endif

#define DECLARE_DYNAMIC(class_name)                       \
public:                                                   \
    static CRuntimeClass class##class_name;               \
    BREVAL_NO_OVERRIDE_WARNING_BEGIN                      \
    virtual CRuntimeClass* GetRuntimeClass() const;       \
    BREVAL_NO_OVERRIDE_WARNING_END

#define DECLARE_DYNCREATE(class_name)                     \
    DECLARE_DYNAMIC(class_name)                           \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                        \
    DECLARE_DYNCREATE(class_name)                         \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

#define BREVAL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew) \
    CRuntimeClass class_name::class##class_name = {                                  \
        #class_name, static_cast<int>(sizeof(class_name)), (wSchema), (pfnNew),       \
        RUNTIME_CLASS(base_class_name), nullptr};                                     \
    static AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);          \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    BREVAL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                         \
    CObject* class_name::CreateObject() { return new class_name; }               \
    BREVAL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                   \
    CObject* class_name::CreateObject() { return new class_name; }               \
    BREVAL_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& pOb)                         \
    {                                                                            \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar;                                                               \
    }

class CObject {
public:
    static CRuntimeClass classCObject;

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    // Archive form of the object; CObject's own stores nothing.
    virtual void Serialize(CArchive& ar);
    // Diagnostic operations; nothing to do in this program's builds.
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

protected:
    CObject() = default;
    // Copyable for the program's value-like classes; the collections forbid it.
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The archive is needed by IMPLEMENT_SERIAL in every .cpp that uses it.
#include "platform/core/Archive.h"
