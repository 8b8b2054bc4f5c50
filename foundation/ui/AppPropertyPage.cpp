/*
 * Gives property pages tool tips from the profile, a tiled skin background and label colours to
 * match. The constructor reads whether tips are enabled, and OnInitDialog then builds the tip
 * control and picks the tile and palette. From there on mouse messages are relayed to the tip
 * control, which asks for its text through OnNotify. Painting and palette messages use the skin
 * only once a palette is set.
 */
#include "foundation/ui/AppPropertyPage.h"

#include "foundation/RegistrySettings.h"
#include "foundation/ui/ProfileToolTips.h"
#include "foundation/ui/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"

CAppPropertyPage::CAppPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption), m_toolTipEditor(nullptr), m_nTemplateId(nIDTemplate)
{
    m_bToolTipsEnabled = g_regViewToolTips.GetValue();
    m_bEditingTip = 0;
}

CAppPropertyPage::~CAppPropertyPage() = default;

void CAppPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
}

BOOL CAppPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CreateToolTips();
    SetSkinBitmaps(&g_bmpSkinMiddle, g_bmpSkinMiddlePalette.GetPalette());
    return TRUE; // pages are not grown and get no border
}

BOOL CAppPropertyPage::SetSkinBitmaps(CBitmap* pTile, CPalette* pPalette)
{
    // On failure the earlier tile and palette stay in use. Only the pointers are kept, so both
    // objects must outlive the page's use of them.
    if (!pTile || !pPalette || !pTile->GetSafeHandle())
        return FALSE;
    m_pTile = pTile;
    m_pPalette = pPalette;
    return TRUE;
}

void CAppPropertyPage::CreateToolTips()
{
    // Handles from an earlier call go first, so a failed Create leaves the list empty and not
    // stale.
    m_toolWindows.clear();
    if (!m_toolTip.Create(this, 0))
        return;
    m_toolTip.Activate(m_bToolTipsEnabled != 0);
    m_toolTip.SetDelayTime(500);
    m_toolWindows = AddProfileToolTips(m_toolTip, this, TRUE); // pages give labels tips too
}

BOOL CAppPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // Tips rest while one is being edited. The message still goes on to the base class, relayed or
    // not.
    if (pMsg && m_bEditingTip == 0 && m_bToolTipsEnabled == 1 && m_toolTip.GetSafeHwnd() &&
        IsToolTipRelayMessage(pMsg->message))
        m_toolTip.RelayEvent(pMsg);
    return CPropertyPage::PreTranslateMessage(pMsg);
}

BOOL CAppPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader && pHeader->code == TTN_NEEDTEXTA)
        return OnToolTipNeedText(reinterpret_cast<TOOLTIPTEXT*>(pHeader), pResult);
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

BOOL CAppPropertyPage::OnToolTipNeedText(TOOLTIPTEXT* pTTT, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!m_bToolTipsEnabled)
        return FALSE;
    return SupplyProfileToolTip(pTTT, m_nTemplateId, m_bEditingTip, m_toolTipEditor);
}

HBRUSH CAppPropertyPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC && pWnd) {
        // Read-only and disabled edit boxes also ask for their colours as CTLCOLOR_STATIC, so the
        // window class is what tells them from labels.
        CString strClass = pWnd->GetClassName();
        strClass.MakeUpper();
        // Disabled labels stay black; edit boxes keep the system colours.
        if (strClass != "EDIT")
            return SkinLabelColors(pDC, pWnd->IsWindowEnabled());
    }
    return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CAppPropertyPage::OnEraseBkgnd(CDC* pDC)
{
    if (!m_pPalette)
        return CPropertyPage::OnEraseBkgnd(pDC);
    return TileSkinBackground(this, pDC, m_pTile, m_pPalette);
}

void CAppPropertyPage::OnPaletteChanged(CWnd* pFocusWnd)
{
    // The window that realized its palette gets this message too. Answering its own change would
    // realize again and could go on without end.
    if (pFocusWnd == this || !GetSafeHwnd() || !m_pPalette)
        return;
    if (RealizeSkinPalette(this, m_pPalette) > 0)
        Invalidate(TRUE);
}

BOOL CAppPropertyPage::OnQueryNewPalette()
{
    RealizeSkinPalette(this, m_pPalette);
    return TRUE;
}

LRESULT CAppPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMANDHELP)
        return OnCommandHelp();
    return CPropertyPage::WindowProc(message, wParam, lParam);
}

BOOL CAppPropertyPage::OnCommandHelp()
{
    CWinApp* pApp = AfxGetApp();
    // A missing or empty help path gives FALSE before WinHelp is called.
    if (!pApp || !pApp->m_pszHelpFilePath || !*pApp->m_pszHelpFilePath)
        return FALSE;
    CWnd* pMain = AfxGetMainWnd();
    return ::WinHelp(pMain ? pMain->GetSafeHwnd() : nullptr, pApp->m_pszHelpFilePath, HELP_FINDER, 0);
}
