/*
 * Checks the runtime class records that the DECLARE and IMPLEMENT macros attach to a class: name,
 * base, schema and whether objects can be created. The small classes each use a different macro
 * pair or an unusual base. The tests then follow the base links with IsKindOf and IsDerivedFrom,
 * and create objects through a record or by a name looked up among the records.
 */
#include "platform/core/Object.h"
#include "platform/core/PtrArray.h"

#include <gtest/gtest.h>

#include <cstring>

namespace objecttest {

class CBase : public CObject {
    DECLARE_DYNCREATE(CBase)
};
IMPLEMENT_DYNCREATE(CBase, CObject)

class CDerived : public CBase {
    DECLARE_DYNAMIC(CDerived)
};
IMPLEMENT_DYNAMIC(CDerived, CBase)

// A record that names the class itself as its base.
class CSelfBased : public CPtrArray {
    DECLARE_DYNAMIC(CSelfBased)
};
IMPLEMENT_DYNAMIC(CSelfBased, CSelfBased)

// A plain class that keeps a record for its name only.
class CPlain {
    DECLARE_DYNAMIC(CPlain)
public:
    virtual ~CPlain() = default;
};
// The record names CObject as base although the C++ class does not inherit from it; IsDerivedFrom
// follows the record.
IMPLEMENT_DYNAMIC(CPlain, CObject)

class CStored : public CObject {
    DECLARE_SERIAL(CStored)
};
IMPLEMENT_SERIAL(CStored, CObject, 2)

} // namespace objecttest

using namespace objecttest;

TEST(RuntimeClass, NamesBasesAndKinds)
{
    CDerived d;
    EXPECT_STREQ(d.GetRuntimeClass()->m_lpszClassName, "CDerived");
    EXPECT_EQ(d.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CBase));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CDerived)));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CBase)));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(d.IsKindOf(RUNTIME_CLASS(CPtrArray)));
    CBase b;
    EXPECT_FALSE(b.IsKindOf(RUNTIME_CLASS(CDerived)));
    EXPECT_FALSE(b.IsSerializable());
    CStored s;
    EXPECT_TRUE(s.IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(CStored)->m_wSchema, 2u);
}

TEST(RuntimeClass, SelfBasedRecordEndsTheWalk)
{
    CSelfBased s;
    EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CSelfBased)));
    // In C++ the class derives from CPtrArray, but its record links only to itself, so the walk
    // must stop there instead of looping and never reaches CObject.
    EXPECT_FALSE(s.IsKindOf(RUNTIME_CLASS(CObject)));
}

TEST(RuntimeClass, PlainClassKeepsItsName)
{
    CPlain p;
    EXPECT_STREQ(p.GetRuntimeClass()->m_lpszClassName, "CPlain");
    EXPECT_TRUE(p.GetRuntimeClass()->IsDerivedFrom(RUNTIME_CLASS(CObject)));
}

TEST(RuntimeClass, CreationByClassAndByName)
{
    CObject* p = RUNTIME_CLASS(CBase)->CreateObject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CBase)));
    delete p;
    // The DYNAMIC macros supply no way to create an object, unlike DYNCREATE and SERIAL, so the
    // result is null.
    EXPECT_EQ(RUNTIME_CLASS(CDerived)->CreateObject(), nullptr); // not creatable
    // Records are found by the name as given to the macro, without the namespace.
    EXPECT_EQ(CRuntimeClass::FromName("CStored"), RUNTIME_CLASS(CStored));
    EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
    p = CRuntimeClass::CreateObject("CStored");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CStored");
    delete p;
}
