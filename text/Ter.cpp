#include "text/Ter.h"

#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemoryException.h"
#include "platform/ui/WindowApi.h"
#include "text/MemoryBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CTer, CWnd)

namespace {

constexpr UINT kBlock = 16384;
constexpr UINT kCmdCut = 628;
constexpr UINT kCmdCopy = 629;
constexpr UINT kCmdPaste = 630;
constexpr UINT kCmdUndo = 638;

} // namespace

CTer::~CTer()
{
    DestroyWindow();
    FreeText();
}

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

void CTer::Command(UINT nID)
{
    // Straight to the kit, past the program's own command routing.
    if (IsCommandAvailable(nID))
        DefWindowProc(WM_COMMAND, nID, 0);
}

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
    if (!GetSafeHwnd()) {
        if (bTakeOwnership && hBlock)
            GlobalFree(hBlock);
        return FALSE;
    }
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
    GlobalFree(h);
    return ok;
}

void CTer::GetTextBuffer(CMemoryBuffer* pBuffer)
{
    if (!pBuffer)
        return;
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

void CTer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD size = GetBuffer();
        const BYTE* p = m_hText ? static_cast<const BYTE*>(GlobalLock(m_hText)) : nullptr;
        if (!p)
            size = 0;
        try {
            ar << size;
            for (DWORD done = 0; done < size;) {
                UINT n = std::min<DWORD>(kBlock, size - done);
                ar.Write(p + done, n);
                done += n;
            }
        } catch (...) {
            if (p)
                GlobalUnlock(m_hText);
            throw;
        }
        if (p)
            GlobalUnlock(m_hText);
        FreeText();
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
            AfxThrowMemoryException();
        }
        UINT got = ar.Read(bytes.data() + at, n);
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
    SetBuffer(h, size, nullptr, TRUE);
}

void CTer::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
    if (!(GetKeyState(VK_CONTROL) & 0x8000))
        return;
    switch (nChar) {
    case 'C': Command(kCmdCopy); break;
    case 'V': Command(kCmdPaste); break;
    case 'X': Command(kCmdCut); break;
    case 'Z': Command(kCmdUndo); break;
    default: break;
    }
}
