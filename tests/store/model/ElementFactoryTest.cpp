/*
 * Checks how a record name leads to a page element through CElementFactory: the kind registered
 * for a name supplies the creator and, if it has one, the writer. Registrations are scoped objects
 * that stack, so a test's kinds vanish with its scope, while the transition maker is a plain
 * setting that a test must put back itself.
 */
#include "store/model/ElementFactory.h"

#include "platform/core/MemFile.h"
#include "store/model/KeptRecord.h"
#include "store/model/PageTransition.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The number tells which registration's creator made an element, since nested kinds share one
// record name.
class Marked : public CPageElement {
public:
    explicit Marked(int n) : CPageElement("MARK"), m_n(n) {}
    int m_n;
};

PageElementKind MarkKind(int n)
{
    PageElementKind kind;
    kind.strRecordName = "MARK";
    kind.table = PageSlotTable::Images;
    // Captures n by value because the creator is called after MarkKind has returned.
    kind.create = [n](const PageElementContext&) { return std::make_unique<Marked>(n); };
    return kind;
}

TEST(ElementFactory, RegistrationsNestAndRestoreOnScopeExit)
{
    EXPECT_EQ(CElementFactory::Find("MARK"), nullptr);
    {
        CElementKindRegistration outer(MarkKind(1));
        {
            CElementKindRegistration inner(MarkKind(2));
            auto made = CElementFactory::Create("MARK", PageElementContext());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(static_cast<Marked*>(made.get())->m_n, 2);
        }
        auto made = CElementFactory::Create("MARK", PageElementContext());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<Marked*>(made.get())->m_n, 1);
        EXPECT_EQ(CElementFactory::Find("MARK")->table, PageSlotTable::Images);
        // Names are matched exactly.
        EXPECT_EQ(CElementFactory::Find("mark"), nullptr);
    }
    EXPECT_EQ(CElementFactory::Find("MARK"), nullptr);
    EXPECT_EQ(CElementFactory::Create("MARK", PageElementContext()), nullptr);
}

TEST(ElementFactory, WritesThroughTheKindsWriterElseTheRecord)
{
    PageElementKind kind = MarkKind(1);
    kind.write = [](CPageElement&, CFile& file) {
        file.Write("XY", 2);
        return TRUE;
    };
    CElementKindRegistration registration(kind);
    Marked element(1);
    CMemFile out;
    EXPECT_TRUE(CElementFactory::Write(element, out));
    EXPECT_EQ(out.GetLength(), 2u);

    // A kept record is written as it was read, whatever its name's kind.
    const BYTE bytes[] = {'C', 'H', 'K', 0, 'M', 'A', 'R', 'K', 0};
    CKeptRecord kept(bytes, sizeof bytes);
    CMemFile keptOut;
    EXPECT_TRUE(CElementFactory::Write(kept, keptOut));
    // Nine bytes rather than two show that the writer registered for MARK was bypassed.
    ASSERT_EQ(keptOut.GetLength(), sizeof bytes);
    EXPECT_EQ(std::memcmp(keptOut.GetBufferPtr(), bytes, sizeof bytes), 0);
}

TEST(ElementFactory, TransitionMakerIsOptional)
{
    EXPECT_NE(CElementFactory::MakeTransition(), nullptr);
    class Counted : public CPageTransition {};
    auto previous = CElementFactory::SetTransitionMaker([] { return std::make_unique<Counted>(); });
    EXPECT_NE(dynamic_cast<Counted*>(CElementFactory::MakeTransition().get()), nullptr);
    // The maker has no scope guard, so without this later tests in the same process would get
    // Counted transitions.
    CElementFactory::SetTransitionMaker(previous);
}

} // namespace
