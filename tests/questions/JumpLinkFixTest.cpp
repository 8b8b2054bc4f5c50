// Jumps stored by page tag become jumps to the tagged page of the book.
#include "questions/JumpLinkFix.h"

#include "store/DataChunk.h"
#include "store/model/NavObjBase.h"
#include "text/FunctionAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Provides a three-page book and an action whose jump leads to another book. The tests work on
// copies of that action, so a field that was left alone still shows its known value.
class JumpLinkFixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        book.SetBookId(4);
        book.SetName("Chemistry");
        for (int i = 0; i < 3; ++i) {
            book.AddPage(4, "page", "", FALSE, FALSE);
            book.SetCurrentPage(i);
            // The tag goes to the current page, hence the call before. The tags are rotated so
            // that none equals its page's index: page 2 gets (2 + 2) % 3 = 1. A lookup that took
            // the tag for an index would land on the wrong page.
            book.SetCurrentPageTag((i + 2) % 3); // tags 2, 0, 1
        }
        original.m_nFunction = 2;
        original.m_nJumpBookId = 9;
        original.m_strJumpName = "Elsewhere";
        original.m_nReturnScope = 1;
    }
    // A record with answer 1's link sub-record holding the given values.
    CDataChunk Record(std::optional<int> tag, std::optional<int> scope)
    {
        // Value 7 is the tag and 8 the return scope. Each is written only when given, so a missing
        // tag can be told from a stored -1.
        CDataChunk link;
        link.SetName("LINK");
        if (tag)
            link.SetInt(7, *tag);
        if (scope)
            link.SetInt(8, *scope);
        CDataChunk record;
        record.SetName("MC");
        record.SetDataChunk(JUMP_TAG_RECORD0 + 1, &link);
        return record;
    }

    CNavObjBase book;
    CFunctionAction original;
};

TEST_F(JumpLinkFixTest, ATaggedLinkPointsTheJumpAtThePage)
{
    CDataChunk record = Record(1, std::nullopt);
    CFunctionAction action = original;
    ASSERT_TRUE(FixJumpLink(record, JUMP_TAG_RECORD0 + 1, book, action));
    EXPECT_EQ(action.m_nJumpBookId, 4);
    EXPECT_EQ(action.m_strJumpName, CString("Chemistry"));
    EXPECT_EQ(action.m_nReturnScope, 3); // the default scope
    // Tag 1 sits on the page with index 2.
    EXPECT_TRUE(action.m_JumpPageGuid == book.GetPageGuid(2));
    EXPECT_EQ(action.m_nFunction, 2); // the rest of the action stays
    // The element's record keeps its sub-record.
    std::unique_ptr<CDataChunk> kept(record.GetSubChunk(JUMP_TAG_RECORD0 + 1));
    EXPECT_NE(kept, nullptr);
}

TEST_F(JumpLinkFixTest, LeavesTheJumpAloneWithoutATag)
{
    struct Case {
        const char* what;
        std::optional<int> tag;
        int nSubId;
    };
    // In the last case the tag itself is good, but it is stored under answer 1 while the call asks
    // for answer 2.
    const Case cases[] = {
        {"tag -1", -1, JUMP_TAG_RECORD0 + 1},
        {"no tag: an ordinary stored action", std::nullopt, JUMP_TAG_RECORD0 + 1},
        {"no sub-record", 1, JUMP_TAG_RECORD0 + 2},
    };
    for (const Case& c : cases) {
        CDataChunk record = Record(c.tag, 2);
        CFunctionAction action = original;
        EXPECT_FALSE(FixJumpLink(record, c.nSubId, book, action)) << c.what;
        EXPECT_EQ(action.m_nJumpBookId, 9) << c.what;
        EXPECT_EQ(action.m_strJumpName, CString("Elsewhere")) << c.what;
    }
    // The counterpart: with a tag present the stored scope 2 wins over the default 3, and tag 2
    // leads to page 0.
    CDataChunk record = Record(2, 2);
    CFunctionAction action = original;
    ASSERT_TRUE(FixJumpLink(record, JUMP_TAG_RECORD0 + 1, book, action));
    EXPECT_EQ(action.m_nReturnScope, 2);
    EXPECT_TRUE(action.m_JumpPageGuid == book.GetPageGuid(0));
}

} // namespace
