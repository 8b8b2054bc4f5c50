#include "questions/ExplorerCtrl.h"

#include "foundation/HtmlHelpers.h"
#include "platform/core/Modal.h"
#include "platform/profile/Profile.h"
#include "platform/ui/WindowApi.h"
#include "questions/ExplorerConfigDlg.h"
#include "store/DataChunk.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

// The element asks about a file of this computer once it stands on the
// screen (posted to itself).
constexpr UINT WM_ASK_LOCAL_FILE = WM_APP + 0x0106;

// The reader's answers about files of this computer, by course and file,
// for as long as the course is open.
std::map<CString, BOOL>& LocalFileAnswers()
{
    static std::map<CString, BOOL> answers;
    return answers;
}

// The files being asked about, and the other elements waiting for that
// answer.
std::map<CString, std::vector<HWND>>& WaitingForAnswer()
{
    static std::map<CString, std::vector<HWND>> waiting;
    return waiting;
}

// The address a new browser shows until the author sets one.
CString DefaultUrl()
{
    return platform::GetProfileString("WebBrowser", "DefaultURL", "http://www.veldran.com/");
}

// Upper case and without a closing slash, so that "http://host" and
// "http://host/" are one address.
CString ComparableUrl(const CString& strUrl)
{
    CString s = strUrl;
    s.MakeUpper();
    while (s.GetLength() > 0 && s[s.GetLength() - 1] == '/')
        s = s.Left(s.GetLength() - 1);
    return s;
}

} // namespace

CExplorerCtrl::CExplorerCtrl()
{
    SetUrl(DefaultUrl());
}

CExplorerCtrl::~CExplorerCtrl()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CExplorerCtrl::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    m_nControlId = nID;
    return CWebBrowser::Create(lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CExplorerCtrl::SetUrl(const CString& strUrl)
{
    m_strUrl = strUrl.GetLength() > EXPLORER_URL_MAX ? strUrl.Left(EXPLORER_URL_MAX) : strUrl;
}

void CExplorerCtrl::UpdateDataChunk(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    if (bSave) {
        m_pRecord->SetInt(DC_EXPLORER_RELOAD, m_nReloadPeriod);
        m_pRecord->SetInt(DC_EXPLORER_JUMPS, m_bJumpsEnabled);
        // An emptied address must not come back from an older save.
        if (m_strUrl.IsEmpty())
            m_pRecord->DeleteVariable(DC_EXPLORER_URL);
        else
            m_pRecord->SetCharArray(DC_EXPLORER_URL, m_strUrl.GetLength() + 1, m_strUrl.GetString());
        return;
    }
    m_pRecord->GetInt(DC_EXPLORER_RELOAD, m_nReloadPeriod);
    int bJumps = m_bJumpsEnabled;
    m_pRecord->GetInt(DC_EXPLORER_JUMPS, bJumps);
    m_bJumpsEnabled = bJumps != 0;
    int nLength = 0;
    const void* pBytes = nullptr;
    if (m_pRecord->GetCharArray(DC_EXPLORER_URL, &nLength, &pBytes) && pBytes != nullptr && nLength > 0) {
        // The stored text ends at its terminator or at the end of the array,
        // whichever comes first.
        const char* psz = static_cast<const char*>(pBytes);
        const size_t nText = strnlen(psz, static_cast<size_t>(nLength));
        SetUrl(CString(psz, static_cast<int>(nText)));
    } else {
        m_strUrl.Empty();
    }
}

void CExplorerCtrl::NavigateToUrl()
{
    if (GetSafeHwnd() == nullptr || m_strUrl.IsEmpty())
        return;
    switch (KindOfAddress(m_strUrl)) {
    case AddressKind::Web:
        SetRefused(FALSE);
        Navigate(m_strUrl);
        return;
    case AddressKind::LocalFile: {
        const auto known = LocalFileAnswers().find(AnswerKey());
        if (known != LocalFileAnswers().end()) {
            ApplyAnswer(known->second);
            return;
        }
        // Asked once the page (and the bars of a new mode) stand on the
        // screen, not in the middle of making them.
        PostMessage(WM_ASK_LOCAL_FILE, 0, 0);
        return;
    }
    case AddressKind::Other:
        // A script (javascript:) or any other kind of address is not a
        // page: nothing is loaded.
        MessageBeep(0);
        return;
    }
}

CString CExplorerCtrl::AnswerKey() const
{
    return m_strCourse + "\n" + LocalFileOf(m_strUrl);
}

void CExplorerCtrl::ForgetLocalFileAnswers()
{
    LocalFileAnswers().clear();
}

void CExplorerCtrl::AskAgain()
{
    if (!m_bRefused)
        return;
    LocalFileAnswers().erase(AnswerKey());
    AskAboutLocalFile();
}

LRESULT CExplorerCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ASK_LOCAL_FILE) {
        AskAboutLocalFile();
        return 0;
    }
    return CWebBrowser::WindowProc(message, wParam, lParam);
}

void CExplorerCtrl::AskAboutLocalFile()
{
    if (GetSafeHwnd() == nullptr || KindOfAddress(m_strUrl) != AddressKind::LocalFile)
        return;
    const CString strFile = LocalFileOf(m_strUrl);
    if (strFile.IsEmpty())
        return;
    const CString strKey = AnswerKey();
    if (const auto known = LocalFileAnswers().find(strKey); known != LocalFileAnswers().end()) {
        ApplyAnswer(known->second);
        return;
    }
    auto& waiting = WaitingForAnswer();
    if (const auto asking = waiting.find(strKey); asking != waiting.end()) {
        asking->second.push_back(GetSafeHwnd());
        return;
    }
    waiting[strKey];
    // The window as it now stands is on the screen before the question.
    if (CWnd* pTop = GetTopLevelParent())
        pTop->UpdateWindow();
    CString text;
    text.Format("The web browser on this page wants to show a file of this computer:\n\n%s\n\n"
                "It will be shown without its scripts: buttons and other parts of the page that need a script "
                "will not work.\n\nShow it?",
                strFile.GetString());
    const BOOL bYes = AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
    LocalFileAnswers()[strKey] = bYes;
    std::vector<HWND> others = std::move(waiting[strKey]);
    waiting.erase(strKey);
    if (GetSafeHwnd() != nullptr)
        ApplyAnswer(bYes);
    for (HWND hOther : others)
        if (auto* pOther = dynamic_cast<CExplorerCtrl*>(CWnd::FromHandle(hOther)); pOther && pOther->GetSafeHwnd())
            pOther->NavigateToUrl();
}

void CExplorerCtrl::ApplyAnswer(BOOL bYes)
{
    if (!bYes) {
        SetRefused(TRUE);
        return;
    }
    SetRefused(FALSE);
    m_strAllowedFile = LocalFileOf(m_strUrl);
    Navigate(m_strUrl);
}

void CExplorerCtrl::SetRefused(BOOL bRefused)
{
    if (m_bRefused == bRefused)
        return;
    m_bRefused = bRefused;
    if (GetSafeHwnd() == nullptr)
        return;
    ShowWindow(bRefused ? SW_HIDE : SW_SHOW);
    // The holder draws the note in the browser's place.
    if (CWnd* pHolder = GetParent())
        pHolder->Invalidate(TRUE);
}

void CExplorerCtrl::OnKeysLeavePage()
{
    if (::GetFocus() != GetSafeHwnd())
        return;
    CWnd* pHolder = GetParent();
    CWnd* pPage = pHolder != nullptr ? pHolder->GetParent() : nullptr;
    if (pPage != nullptr)
        pPage->SetFocus();
    else
        CWebBrowser::OnKeysLeavePage();
}

void CExplorerCtrl::OnReloadTick()
{
    ++m_nReloadCounter;
    if (m_nReloadPeriod <= 0)
        return;
    if (m_nReloadPeriod < EXPLORER_MIN_RELOAD)
        m_nReloadPeriod = EXPLORER_MIN_RELOAD;
    if (m_nReloadCounter >= m_nReloadPeriod) {
        if (GetSafeHwnd() != nullptr)
            Refresh();
        m_nReloadCounter = 0;
    }
}

BOOL CExplorerCtrl::Configure()
{
    CExplorerConfigDlg dlg(GetParent());
    dlg.m_bJumpsEnabled = m_bJumpsEnabled;
    dlg.m_strUrl = m_strUrl;
    dlg.m_nReloadPeriod = m_nReloadPeriod;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    m_bJumpsEnabled = dlg.m_bJumpsEnabled;
    SetUrl(dlg.m_strUrl);
    m_nReloadPeriod = dlg.m_nReloadPeriod;
    if (dlg.m_bDeleteRequested
        && AfxMessageBox("Confirm Deletion from Book", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        m_bDeleteRequested = TRUE;
    return TRUE;
}

BOOL CExplorerCtrl::MayNavigateTo(const CString& strTarget) const
{
    if (m_bJumpsEnabled)
        return TRUE;
    // A file of this computer is one file however its address is written
    // (a plain path, a file: address with its letters escaped or not).
    if (KindOfAddress(strTarget) == AddressKind::LocalFile && KindOfAddress(m_strUrl) == AddressKind::LocalFile)
        return LocalFileOf(strTarget) == LocalFileOf(m_strUrl);
    return ComparableUrl(strTarget) == ComparableUrl(m_strUrl);
}

BOOL CExplorerCtrl::IsPageAddress(const CString& strUrl) const
{
    switch (KindOfAddress(strUrl)) {
    case AddressKind::Web:
        return TRUE;
    case AddressKind::LocalFile: {
        // The file the reader agreed to see and the pages it links to in
        // its own folder (and below it), which is all the browser lets such
        // a page reach.
        const int nSlash = m_strAllowedFile.ReverseFind('/');
        const CString strFile = LocalFileOf(strUrl);
        return nSlash >= 0 && strFile.GetLength() > nSlash + 1
               && strFile.Left(nSlash + 1) == m_strAllowedFile.Left(nSlash + 1);
    }
    case AddressKind::Other:
        break;
    }
    return strUrl == "about:blank";
}

void CExplorerCtrl::OnBeforeNavigate(const CString& strUrl, BOOL& bCancel)
{
    if (IsPageAddress(strUrl) && MayNavigateTo(strUrl))
        return;
    bCancel = TRUE;
    MessageBeep(0);
}

void CExplorerCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    // The holder configures the browser; the click is its own.
    CWnd* pHolder = GetParent();
    if (pHolder == nullptr) {
        CWebBrowser::OnRButtonDown(nFlags, point);
        return;
    }
    ClientToScreen(&point);
    pHolder->ScreenToClient(&point);
    pHolder->SendMessage(WM_RBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

CString CExplorerCtrl::GetHtml(const CRect& rc) const
{
    CString html = FormatHtmlDiv(1, rc.left, rc.top, rc.Width(), rc.Height(), 1, "", FALSE, "");
    CString frame;
    frame.Format("   <IFRAME SRC='%s' WIDTH=%u HEIGHT=%u>\r\n", foundation::HtmlEscape(m_strUrl).GetString(),
                 static_cast<unsigned>(rc.Width()), static_cast<unsigned>(rc.Height()));
    html += frame;
    html += "   </IFRAME>\r\n";
    html += " </DIV>\r\n";
    return html;
}
