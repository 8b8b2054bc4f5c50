/*
 * Stands in on the page for a streaming clip: it holds the clip's settings, moves them to and from
 * a record, and paints a grey box with a hint. SetRecord must come before UpdateDataChunk, which
 * otherwise does nothing. EditProperties changes only the members, so its caller has to call
 * UpdateDataChunk(TRUE) to get the new settings into the record. Mouse presses are passed on, so
 * that the window around the box can act on them.
 */
#include "questions/StreamingMedia.h"

#include "platform/core/Modal.h"
#include "platform/ui/PaintDC.h"
#include "questions/QuestionHolder.h"
#include "questions/StreamingMediaDlg.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/ui/CopyProgressDlg.h"

#include <cstring>

namespace {

// The last part of a path with either separator.
CString BaseName(const CString& strPath)
{
    // With no separator nAt stays -1 and Mid(0) returns the whole text. "C:\clips\a.asf" gives
    // "a.asf", as does "C:a.asf", and a path that ends in a separator gives an empty name.
    int nAt = -1;
    for (int i = 0; i < strPath.GetLength(); ++i)
        if (strPath[i] == '/' || strPath[i] == '\\' || strPath[i] == ':')
            nAt = i;
    return strPath.Mid(nAt + 1);
}

} // namespace

CStreamingMedia::CStreamingMedia(CWnd* pHolder) : m_pHolder(pHolder) {}

CStreamingMedia::~CStreamingMedia()
{
    // The window is destroyed while this object is still whole, before the base destructor runs.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CStreamingMedia::CreatePlaceholder(const CRect& rect, CWnd* pParent, UINT nID)
{
    return CWnd::Create("STATIC", "Streaming Media Control", WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

void CStreamingMedia::UpdateDataChunk(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    if (bSave) {
        m_pRecord->SetInt(DC_WEBMEDIA_USE_SERVER, m_bUseServer);
        m_pRecord->SetInt(DC_WEBMEDIA_CONTROLS, m_nControls);
        m_pRecord->SetString(DC_WEBMEDIA_FILE, m_strFileName);
        m_pRecord->SetString(DC_WEBMEDIA_SERVER, m_strServer);
        return;
    }
    // The present value goes in first, so a record without this variable leaves the setting
    // unchanged. Any stored number but 0 then becomes TRUE.
    int bUseServer = m_bUseServer;
    m_pRecord->GetInt(DC_WEBMEDIA_USE_SERVER, bUseServer);
    m_bUseServer = bUseServer != 0;
    m_pRecord->GetInt(DC_WEBMEDIA_CONTROLS, m_nControls);
    m_strFileName = m_pRecord->GetString(DC_WEBMEDIA_FILE);
    m_strServer = m_pRecord->GetString(DC_WEBMEDIA_SERVER);
}

// The dialog works on copies, so a cancel leaves the settings alone. TRUE says that the settings
// were taken over, not that the clip was copied, since the result of the copy is not looked at.
BOOL CStreamingMedia::EditProperties()
{
    CStreamingMediaDlg dlg(m_pHolder);
    dlg.m_strFileName = m_strFileName;
    dlg.m_strServer = m_strServer;
    dlg.m_bUseServer = m_bUseServer;
    // A damaged record may hold any number; the radio group knows three.
    dlg.m_nControls = m_nControls >= 0 && m_nControls <= 2 ? m_nControls : 1;
    if (dlg.DoModal() != IDOK) {
        // Delete also closes the dialog with IDCANCEL, so the request has to be picked up in this
        // branch. It is only set here, not cleared by a later edit.
        if (dlg.m_bDeleteRequested)
            m_bDeleteRequested = TRUE;
        return FALSE;
    }
    m_strFileName = dlg.m_strFileName;
    m_strServer = dlg.m_strServer;
    m_bUseServer = dlg.m_bUseServer;
    m_nControls = dlg.m_nControls;
    if (!m_bUseServer && m_pPageStore != nullptr && !m_strFileName.IsEmpty())
        CopyClipIntoCourse();
    return TRUE;
}

// Needs m_pPageStore, which EditProperties checks before the call. Source and destination are the
// same store, and only the modes differ: read from disk, write as a file inside the store.
BOOL CStreamingMedia::CopyClipIntoCourse()
{
    // A name that is already a clip of the course needs no copy.
    if (CAppFile::SubFileExists(m_pPageStore, m_strFileName))
        return TRUE;
    CCopyProgressDlg copy(m_pHolder);
    copy.m_pSourceStore = m_pPageStore;
    copy.m_pDestStore = m_pPageStore;
    copy.m_nSourceMode = APPFILE_DISK;
    copy.m_nDestMode = APPFILE_SUBFILE;
    copy.AddFilePair(m_strFileName, BaseName(m_strFileName));
    return copy.DoModal() == IDOK;
}

void CStreamingMedia::OnRButtonDown(UINT nFlags, CPoint point)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr) {
        CWnd::OnRButtonDown(nFlags, point);
        return;
    }
    // The point is relative to this window, so it goes through screen coordinates into the
    // parent's, where the parent expects it.
    ClientToScreen(&point);
    pParent->ScreenToClient(&point);
    pParent->SendMessage(WM_RBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CStreamingMedia::OnLButtonDown(UINT nFlags, CPoint point)
{
    auto* pHolder = dynamic_cast<CQuestionHolder*>(m_pHolder);
    // The cast also gives null when there is no holder or it is a plain window; the press then
    // gets its normal handling, as it does outside Writer mode.
    if (pHolder == nullptr || !pHolder->IsWriterMode()) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    ClientToScreen(&point);
    pHolder->ScreenToClient(&point);
    pHolder->SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CStreamingMedia::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, RGB(128, 128, 128));
    dc.SetTextColor(RGB(255, 255, 255));
    // The text background matches the fill, so no boxes show behind the letters.
    dc.SetBkColor(RGB(128, 128, 128));
    auto* pHolder = dynamic_cast<CQuestionHolder*>(m_pHolder);
    const BOOL bWriter = pHolder != nullptr && pHolder->IsWriterMode();
    const char* lines[3] = {"Streaming Media Control",
                            bWriter ? "Right Click to edit properties." : "Streaming Media is not yet visible in Reader mode.",
                            bWriter ? nullptr : "Export to html to view."};
    // Lines start at 45, 60 and 75. A null entry is skipped, which leaves two lines in Writer mode
    // and three otherwise.
    for (int i = 0; i < 3; ++i)
        if (lines[i] != nullptr)
            dc.TextOut(20, 45 + 15 * i, lines[i], static_cast<int>(strlen(lines[i])));
}
