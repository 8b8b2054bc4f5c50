/*
 * Sends each wait cursor's begin, end and restore to one static command target, created on first
 * use.
 */
#include "platform/ui/WaitCursor.h"

#include "platform/ui/WinApp.h"

namespace {
CCmdTarget& CursorOwner()
{
    static CCmdTarget owner;
    return owner;
}
} // namespace

CWaitCursor::CWaitCursor() { CursorOwner().BeginWaitCursor(); }
CWaitCursor::~CWaitCursor() { CursorOwner().EndWaitCursor(); }
void CWaitCursor::Restore() { CursorOwner().RestoreWaitCursor(); }
