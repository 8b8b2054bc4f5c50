/*
 * Wraps a window of the rich-text kit and moves its document in and out as global memory blocks.
 * GetBuffer fetches the document into m_hText, which GetTextBuffer and the storing half of
 * Serialize then lock and copy from; Clear, SetText, SetTextBuffer and loading all go through
 * SetBuffer. Editing commands, whether from keys or callers, pass through Command, which asks the
 * kit first. Most methods check for a window and return a neutral result without one.
 */
#include "text/Ter.h"

#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemoryException.h"
#include "platform/ui/WindowApi.h"
#include "text/MemoryBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CTer, CWnd)

namespace {

// Serialize writes and reads the document in pieces of at most this many bytes.
constexpr UINT kBlock = 16384;
constexpr UINT kCmdCut = 628;
constexpr UINT kCmdCopy = 629;
constexpr UINT kCmdPaste = 630;
constexpr UINT kCmdUndo = 638;
constexpr UINT kCmdDelete = 606;
constexpr UINT kCmdBold = 648;
constexpr UINT kCmdUnderline = 649;
constexpr UINT kCmdItalic = 650;

} // namespace

// The window goes first, while the CTer part of the object still exists, and then the fetched
// text.
CTer::~CTer()
{
    DestroyWindow();
    FreeText();
}

// Handle and size are reset together, so calling this again is harmless and GetTextSize does not
// describe a freed block.
void CTer::FreeText()
{
    if (m_hText)
        GlobalFree(m_hText);
    m_hText = nullptr;
    m_dwTextSize = 0;
}

BOOL CTer::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::PreTranslateMessage(pMsg);
}

DWORD CTer::GetDefaultStyle()
{
    return 0x50800049;
}

BOOL CTer::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    TerInit();
    if (dwStyle == 0)
        dwStyle = GetDefaultStyle();
    return CWnd::Create(TER_CLASS, "", dwStyle, rect, pParentWnd, nID);
}

void CTer::Clear()
{
    if (!GetSafeHwnd())
        return;
    // The document is a single carriage return, one empty paragraph. The block is given away in
    // SetBuffer and must not be freed here.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1);
    if (!h)
        return;
    if (auto* p = static_cast<BYTE*>(GlobalLock(h))) {
        *p = 13;
        GlobalUnlock(h);
    }
    SetBuffer(h, 1, nullptr, TRUE);
}

BOOL CTer::IsCommandAvailable(UINT nID)
{
    return GetSafeHwnd() && GetTerCommandEnable(m_hWnd, nID) == TERCMD_ENABLED;
}

BOOL CTer::IsCommandChecked(UINT nID)
{
    return GetSafeHwnd() && GetTerCommandCheck(m_hWnd, nID) == TERCMD_CHECKED;
}

// A command the kit does not report as enabled is dropped silently, so callers need not test it
// first but also get no sign that nothing happened.
void CTer::Command(UINT nID)
{
    // Straight to the kit, past the program's own command routing.
    if (IsCommandAvailable(nID))
        DefWindowProc(WM_COMMAND, nID, 0);
}

// The block remains this object's: a handle from GetTextHandle is valid only until the next
// GetBuffer or a storing Serialize, and the caller must not free it. Without a window the previous
// text is still dropped and the size is 0.
DWORD CTer::GetBuffer()
{
    FreeText();
    if (!GetSafeHwnd())
        return 0;
    DWORD size = 0;
    m_hText = GetTerBuffer(m_hWnd, &size);
    m_dwTextSize = m_hText ? size : 0;
    return m_dwTextSize;
}

BOOL CTer::SetBuffer(HGLOBAL hBlock, DWORD dwSize, LPCSTR lpszTitle, BOOL bTakeOwnership)
{
    // A block given away is freed even without a window, so the caller must not touch it after a
    // FALSE either. With bTakeOwnership FALSE it stays the caller's to free.
    if (!GetSafeHwnd()) {
        if (bTakeOwnership && hBlock)
            GlobalFree(hBlock);
        return FALSE;
    }
    // Painting is off during the exchange, and has to come on again whether or not the kit accepts
    // the block.
    SetTerPainting(m_hWnd, FALSE);
    BOOL ok = SetTerBuffer(m_hWnd, hBlock, dwSize, lpszTitle, bTakeOwnership);
    SetTerPainting(m_hWnd, TRUE);
    return ok;
}

BOOL CTer::SetTextBuffer(const CMemoryBuffer* pBuffer)
{
    if (!pBuffer || pBuffer->GetSize() == 0 || !pBuffer->GetData() || !GetSafeHwnd())
        return FALSE;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, pBuffer->GetSize());
    if (!h)
        return FALSE;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, pBuffer->GetData(), pBuffer->GetSize());
        GlobalUnlock(h);
    }
    BOOL ok = SetBuffer(h, pBuffer->GetSize(), nullptr, FALSE);
    // Ownership was not passed on, unlike in Clear and SetText, so the copy is released here
    // whatever the result.
    GlobalFree(h);
    return ok;
}

void CTer::GetTextBuffer(CMemoryBuffer* pBuffer)
{
    if (!pBuffer)
        return;
    // Emptied before anything can fail, so the caller finds an empty buffer rather than old bytes
    // when there is no document.
    pBuffer->Free();
    DWORD size = GetBuffer();
    if (size == 0 || !m_hText)
        return;
    if (const void* p = GlobalLock(m_hText)) {
        pBuffer->Set(p, size);
        GlobalUnlock(m_hText);
    }
}

BOOL CTer::SetReadOnly(BOOL bReadOnly)
{
    return GetSafeHwnd() ? SetTerReadOnly(m_hWnd, bReadOnly) : FALSE;
}

BOOL CTer::GetSelection(long& nStart, long& nEnd)
{
    nStart = nEnd = 0;
    TERFIELD field{};
    field.size = sizeof field;
    if (!GetSafeHwnd() || !GetTerField(m_hWnd, &field))
        return FALSE;
    // Having no highlight is a success with both positions 0; they do not tell where the caret is.
    if (field.hilightType == 0)
        return TRUE;
    nStart = TerLineColToPos(m_hWnd, field.hilightBegRow, field.hilightBegCol);
    nEnd = TerLineColToPos(m_hWnd, field.hilightEndRow, field.hilightEndCol);
    // A selection may be reported end first: 40 and 12 come back as 12 and 40.
    if (nStart > nEnd)
        std::swap(nStart, nEnd);
    return TRUE;
}

BOOL CTer::SetSelection(long nStart, long nEnd)
{
    if (!GetSafeHwnd())
        return FALSE;
    if (nStart > nEnd)
        std::swap(nStart, nEnd);
    // The kit selects by line and column, so both positions are converted first; if either
    // conversion fails, the selection is left as it was.
    int line1 = 0, column1 = 0, line2 = 0, column2 = 0;
    if (!TerPosToLineCol(m_hWnd, nStart, &line1, &column1) || !TerPosToLineCol(m_hWnd, nEnd, &line2, &column2))
        return FALSE;
    return SelectTerRange(m_hWnd, line1, column1, line2, column2, TRUE);
}

void CTer::DeleteSelection()
{
    long nStart = 0, nEnd = 0;
    if (GetSelection(nStart, nEnd) && nStart != nEnd)
        Command(kCmdDelete);
}

BOOL CTer::ReplaceSelection(LPCSTR lpszText)
{
    if (!GetSafeHwnd() || !lpszText)
        return FALSE;
    // The selection has to go before the insertion, or the new text would be added beside it. If
    // the kit does not allow the delete, the insertion is tried all the same.
    DeleteSelection();
    return InsertTerText(m_hWnd, lpszText, -1, -1, TRUE);
}

int CTer::GetCurrentLine()
{
    TERFIELD field{};
    field.size = sizeof field;
    if (!GetSafeHwnd() || !GetTerField(m_hWnd, &field))
        return -1;
    return field.curLine;
}

CString CTer::GetLineText(int nLine)
{
    char buffer[512];
    if (!GetSafeHwnd() || GetTerLine(m_hWnd, nLine, buffer, sizeof buffer) < 0)
        return CString();
    return CString(buffer);
}

int CTer::GetLineLength(int nLine)
{
    // Without a buffer to fill, only the return value of GetTerLine, the length, is used.
    return GetSafeHwnd() ? GetTerLine(m_hWnd, nLine, nullptr, 0) : -1;
}

long CTer::GetLinePosition(int nLine)
{
    return GetSafeHwnd() ? TerLineColToPos(m_hWnd, nLine, 0) : -1;
}

void CTer::Scroll(int nLines, int nColumns)
{
    if (!GetSafeHwnd())
        return;
    SetTerPainting(m_hWnd, FALSE);
    // The count is the absolute value and the sign picks the direction: -3 lines sends SB_LINEUP
    // three times.
    for (int i = 0; i < std::abs(nLines); ++i)
        SendMessage(WM_VSCROLL, nLines > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    for (int i = 0; i < std::abs(nColumns); ++i)
        SendMessage(WM_HSCROLL, nColumns > 0 ? SB_LINERIGHT : SB_LINELEFT, 0);
    SetTerPainting(m_hWnd, TRUE);
}

BOOL CTer::SetText(const CString& strText)
{
    if (!GetSafeHwnd())
        return FALSE;
    const DWORD size = static_cast<DWORD>(strText.GetLength());
    // The extra zeroed byte ends the text with a NUL but is not counted in the size: "abc" takes 4
    // bytes and is passed on as 3.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size) + 1);
    if (!h)
        return FALSE;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, strText.GetString(), size);
        GlobalUnlock(h);
    }
    return SetBuffer(h, size, nullptr, TRUE);
}

void CTer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD size = GetBuffer();
        const BYTE* p = m_hText ? static_cast<const BYTE*>(GlobalLock(m_hText)) : nullptr;
        // If the text cannot be locked, the size written must be 0 to match the bytes that follow
        // it.
        if (!p)
            size = 0;
        try {
            ar << size;
            for (DWORD done = 0; done < size;) {
                // 40000 bytes go out as 16384, 16384 and 7232.
                UINT n = std::min<DWORD>(kBlock, size - done);
                ar.Write(p + done, n);
                done += n;
            }
        } catch (...) {
            // The lock is released before the exception goes on; the block itself is kept until
            // the next FreeText.
            if (p)
                GlobalUnlock(m_hText);
            throw;
        }
        if (p)
            GlobalUnlock(m_hText);
        FreeText();
        // Reached only after every write succeeded, so a failed save leaves the document marked as
        // modified.
        if (GetSafeHwnd())
            SetTerModified(m_hWnd, FALSE);
        return;
    }
    DWORD size = 0;
    ar >> size;
    // The bytes are gathered as they arrive, so a damaged size meets the
    // end of the archive instead of a huge allocation.
    std::vector<BYTE> bytes;
    for (DWORD done = 0; done < size;) {
        UINT n = std::min<DWORD>(kBlock, size - done);
        size_t at = bytes.size();
        try {
            bytes.resize(at + n);
        } catch (const std::bad_alloc&) {
            // Turned into the platform's memory exception, the same one a failed GlobalAlloc
            // raises below.
            AfxThrowMemoryException();
        }
        UINT got = ar.Read(bytes.data() + at, n);
        // A short read ends loading before SetBuffer is called, so the window keeps its current
        // document.
        if (got < n)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        done += n;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size) + 1);
    if (!h)
        AfxThrowMemoryException();
    if (auto* p = static_cast<BYTE*>(GlobalLock(h))) {
        if (size)
            std::memcpy(p, bytes.data(), size);
        p[size] = 0;
        GlobalUnlock(h);
    }
    // Without a window the block is just freed, but the bytes were read, so the archive stands
    // after the document.
    SetBuffer(h, size, nullptr, TRUE);
}

// Sets the flag that OnKeyUp checks when Z is released, so one press does not undo twice.
void CTer::UndoByCommand()
{
    Command(kCmdUndo);
    m_bUndoKeyServed = TRUE;
}

void CTer::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // Only Ctrl alone counts. Leaving out Alt matters because Windows reports AltGr as Ctrl+Alt,
    // and characters typed that way must get through.
    if (ctrl && !shift && !alt) {
        switch (nChar) {
        case 'B': Command(kCmdBold); return;
        case 'I': Command(kCmdItalic); return;
        case 'U': Command(kCmdUnderline); return;
        default: break;
        }
    }
    // The keys of copy, cut and paste do what the text menu's commands do,
    // as the key goes down (a key held repeats them, as typing does).
    if (!alt) {
        UINT nCommand = 0;
        // Ctrl with C, X or V and the older Ctrl+Insert, Shift+Insert and Shift+Delete map to the
        // same three commands. With both Ctrl and Shift down neither branch runs and the key goes
        // to the base class.
        if (ctrl && !shift)
            nCommand = nChar == 'C' || nChar == VK_INSERT ? kCmdCopy : nChar == 'X' ? kCmdCut : nChar == 'V' ? kCmdPaste : 0;
        else if (shift && !ctrl)
            nCommand = nChar == VK_INSERT ? kCmdPaste : nChar == VK_DELETE ? kCmdCut : 0;
        if (nCommand) {
            // The key ends here even when the command is unavailable, so the base class does not
            // act on it a second time.
            Command(nCommand);
            return;
        }
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CTer::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
    // One press, one undo, whether Ctrl is still down or not: the window's
    // Undo took the key as it went down; a text without such a window
    // undoes as the key comes up.
    if (nChar == 'Z' && m_bUndoKeyServed) {
        // Cleared on this release so that the next press of Z starts afresh.
        m_bUndoKeyServed = FALSE;
        return;
    }
    if (nChar == 'Z' && (GetKeyState(VK_CONTROL) & 0x8000))
        Command(kCmdUndo);
}
