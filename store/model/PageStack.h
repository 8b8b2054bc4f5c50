// The page history: the page a jump leaves is pushed with the navigation
// scope of the target, and a return pops it and jumps back.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/List.h"
#include "platform/core/String.h"

// Navigation scopes (their meaning belongs to the view).
enum PageScope {
    SCOPE_COURSE = 0,
    SCOPE_BOOK = 1,
    SCOPE_CHAPTER = 2,
    SCOPE_PAGE = 3,
    SCOPE_TEST = 4,
    SCOPE_END_OF_TEST = 5,
};

struct PageStackEntry {
    CString strBookName;
    int nBookId = -1;
    CGuidValue PageGuid {1};
    int nScope = 0;
};

// Jump kinds of RequestJump.
constexpr int JUMP_GO_TO_PAGE = 0;
constexpr int JUMP_GO_AND_PUSH = 1;
constexpr int JUMP_RETURN = 14;
constexpr int JUMP_START_TEST = 260;

class CPageStack : public CList<PageStackEntry, PageStackEntry> {
public:
    CPageStack() : CList<PageStackEntry, PageStackEntry>(10) {}

    BOOL Push(PageStackEntry entry);
    int Peek(int nDefaultScope) const;
    BOOL IsEmpty() const { return GetCount() == 0; }
    PageStackEntry Pop();
    void Clear();
    // A return asks the view (ModelServices) to record the jump and, when
    // bPost is 1, to carry it out from the message loop.
    BOOL DoReturn(int bPost);
    // Jumps to the oldest entry without removing anything.
    BOOL ReturnToBottom(int bPost);
};
