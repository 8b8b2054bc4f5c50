/*
 * Exercises the page stack through its public calls, with a fake in place of the view that would
 * carry out the jumps. A test pushes entries, asks the stack to return, then compares what the
 * fake recorded with what was pushed. The fake works by replacing shared model services, so it
 * must exist before a return is asked for.
 */
#include "store/model/PageStack.h"

#include "store/model/ModelServices.h"
#include "tests/store/model/BookTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Jump {
    int kind;
    CGuidValue guid;
    CString name;
    int bookId;
    int scope;
};

// Stands in for the view while it lives: records the jumps it is asked for.
class FakeView {
public:
    FakeView() : m_services(Services()) {}

    std::vector<Jump> jumps;
    int posts = 0;

private:
    ModelServices Services()
    {
        // Starts from the services already installed, so whatever is not replaced below keeps its
        // current behaviour.
        ModelServices services = GetModelServices();
        services.requestJump = [this](int nKind, const CGuidValue& guid, const CString& name, int nBookId,
                                      int nScope) {
            jumps.push_back({nKind, guid, name, nBookId, nScope});
            return TRUE;
        };
        services.postJumpCommand = [this] { ++posts; };
        return services;
    }

    // Declared last so that jumps and posts are built before the callbacks that use them are
    // installed, and outlive the installer on destruction.
    ModelServicesInstaller m_services;
};

PageStackEntry Entry(const char* book, int id, int scope)
{
    PageStackEntry e;
    e.strBookName = book;
    e.nBookId = id;
    e.nScope = scope;
    return e;
}

TEST(PageStack, PeekShowsTopScope)
{
    CPageStack stack;
    // On an empty stack Peek hands back its argument, hence 0 and then 4; once entries exist, the
    // top one's scope wins.
    EXPECT_EQ(0, stack.Peek(0));
    EXPECT_EQ(4, stack.Peek(4));
    stack.Push(Entry("A", 1, SCOPE_CHAPTER));
    stack.Push(Entry("B", 2, SCOPE_PAGE));
    EXPECT_EQ(SCOPE_PAGE, stack.Peek(0));
    EXPECT_EQ(2, stack.GetCount());
}

TEST(PageStack, ReturnJumpsToTheLastPushedPage)
{
    CPageStack stack;
    FakeView view;
    PageStackEntry second = Entry("Second", 22, SCOPE_BOOK);
    stack.Push(Entry("First", 11, SCOPE_CHAPTER));
    stack.Push(second);
    EXPECT_TRUE(stack.DoReturn(1));
    EXPECT_EQ(1, stack.GetCount());
    // ASSERT ends the test here if nothing was recorded, before jumps[0] is read.
    ASSERT_EQ(1u, view.jumps.size());
    EXPECT_EQ(JUMP_GO_TO_PAGE, view.jumps[0].kind);
    EXPECT_STREQ("Second", view.jumps[0].name);
    EXPECT_EQ(22, view.jumps[0].bookId);
    EXPECT_TRUE(view.jumps[0].guid == second.PageGuid);
    // The entry was pushed with SCOPE_BOOK, yet the jump request carries scope 0.
    EXPECT_EQ(0, view.jumps[0].scope);
    EXPECT_EQ(1, view.posts);

    EXPECT_TRUE(stack.DoReturn(0)); // the caller carries it out
    EXPECT_EQ(1, view.posts);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(PageStack, ReturnOnEmptyStackAsksNothing)
{
    booktest::MessageRecorder recorder;
    CPageStack stack;
    {
        // The inner block ends the fake's life before the second DoReturn, which then fails and
        // leaves its entry on the stack.
        FakeView view;
        EXPECT_FALSE(stack.DoReturn(1));
        ASSERT_EQ(1u, recorder.messages.size());
        EXPECT_EQ("DoReturn: Page Stack is Empty.", recorder.messages[0]);
        EXPECT_TRUE(view.jumps.empty());
    }
    stack.Push(Entry("A", 1, 0));
    EXPECT_FALSE(stack.DoReturn(1)); // no view to jump
    EXPECT_EQ(1, stack.GetCount());
}

TEST(PageStack, ElevenPushesComeBackInReverse)
{
    CPageStack stack;
    FakeView view;
    for (int i = 0; i < 11; ++i)
        stack.Push(Entry("B", i, i % 6));
    // Eleven entries need a second block, so the returns below also cross a block boundary.
    EXPECT_EQ(2, stack.GetBlockCount());
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(stack.DoReturn(0));
    ASSERT_EQ(11u, view.jumps.size());
    // Last in, first out: jump 0 carries book 10 and jump 10 carries book 0.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(10 - i, view.jumps[static_cast<size_t>(i)].bookId);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0, stack.GetBlockCount());
}

TEST(PageStack, BottomReturnAndClear)
{
    CPageStack stack;
    FakeView view;
    stack.Push(Entry("Oldest", 1, 1));
    stack.Push(Entry("Newest", 2, 2));
    EXPECT_TRUE(stack.ReturnToBottom(1));
    EXPECT_STREQ("Oldest", view.jumps.at(0).name);
    // Returning to the bottom removes neither entry.
    EXPECT_EQ(2, stack.GetCount());
    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    stack.Clear();
    // The comma operator guarantees that Push finishes before Pop runs.
    PageStackEntry popped = (stack.Push(Entry("X", 3, 5)), stack.Pop());
    EXPECT_EQ(5, popped.nScope);
    EXPECT_EQ(0, stack.Peek(0));
}

} // namespace
