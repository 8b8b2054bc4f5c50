/*
 * Gives template dialogs a bitmap skin and tool tips. OnInitDialog sets both up: the window grows
 * and its controls move, the skin bitmaps are attached, then the tips are registered. From then on
 * the erase and palette messages work on m_skin, while PreTranslateMessage relays messages to the
 * tip control, whose request for a text comes back through OnNotify. The relay rests while
 * m_bEditingTip is set. GetControlInfo stands apart and describes the dialog for developers.
 */
#include "foundation/ui/AppDialog.h"

#include "foundation/ProfileTexts.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ui/ProfileToolTips.h"
#include "foundation/ui/SkinBitmaps.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Palette.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommonControls.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

CAppDialog::CAppDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pParent(pParent), m_nTemplateId(nIDTemplate), m_toolTipEditor(nullptr)
{
    // The setting is copied at construction, and the tool-tip code here tests the copy, not the
    // setting.
    m_bToolTipsEnabled = g_regViewToolTips.GetValue();
    m_bEditingTip = 0;
}

CAppDialog::~CAppDialog() = default;

void CAppDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CAppDialog::OnInitDialog()
{
    BOOL bResult = CDialog::OnInitDialog();
    // Run this once per window: a second call would add another 20 pixels and shift the controls
    // again. Controls that a derived class creates after this point are not moved.
    AddSkinMargin();
    SetSkinBitmaps(&g_bmpSkinTop, &g_bmpSkinUpperRight, &g_bmpSkinRight, &g_bmpSkinLowerRight, &g_bmpSkinBottom,
                   &g_bmpSkinLowerLeft, &g_bmpSkinLeft, &g_bmpSkinUpperLeft, &g_bmpSkinMiddlePalette,
                   g_bmpSkinMiddlePalette.GetPalette());
    CreateToolTips();
    SetHelpID(m_nTemplateId);
    return bResult;
}

BOOL CAppDialog::SetSkinBitmaps(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight,
                                CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft,
                                CBitmap* pMiddle, CPalette* pPalette)
{
    return m_skin.Set(pTop, pUpperRight, pRight, pLowerRight, pBottom, pLowerLeft, pLeft, pUpperLeft, pMiddle,
                      pPalette);
}

void CAppDialog::AddSkinMargin()
{
    CRect rc;
    GetWindowRect(&rc);
    // The upper left corner stays, so the dialog grows to the right and down: 300 by 200 becomes
    // 320 by 220. Moving the children by 10 each way then leaves 10 extra pixels on every side.
    SetWindowPos(nullptr, 0, 0, rc.Width() + 20, rc.Height() + 20, SWP_NOMOVE | SWP_NOZORDER);
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        CRect rcChild;
        pChild->GetWindowRect(&rcChild);
        // GetWindowRect gives screen coordinates, but MoveWindow takes a child's position in the
        // parent's client area.
        ScreenToClient(&rcChild);
        rcChild.OffsetRect(10, 10);
        pChild->MoveWindow(&rcChild, FALSE);
    }
}

void CAppDialog::CreateToolTips()
{
    // Emptied first, so that HasToolTip answers FALSE for every control if the tip control cannot
    // be created.
    m_toolWindows.clear();
    if (!m_toolTip.Create(this, 0))
        return; // the dialog simply has no tips
    m_toolTip.Activate(m_bToolTipsEnabled != 0);
    m_toolTip.SetDelayTime(500);
    m_toolWindows = AddProfileToolTips(m_toolTip, this, FALSE); // static texts never show tips
}

BOOL CAppDialog::HasToolTip(const CWnd* pControl) const
{
    if (!pControl)
        return FALSE;
    for (HWND h : m_toolWindows) {
        if (h == pControl->GetSafeHwnd())
            return TRUE;
    }
    return FALSE;
}

UINT CAppDialog::GetToolTipNumber(const CWnd* pControl) const
{
    return pControl ? MakeToolTipNumber(m_nTemplateId, static_cast<UINT>(pControl->GetDlgCtrlID())) : 0;
}

BOOL CAppDialog::PreTranslateMessage(MSG* pMsg)
{
    // Relaying does not consume the message; it goes on to the base class in every case.
    if (pMsg && m_bEditingTip == 0 && m_bToolTipsEnabled == 1 && m_toolTip.GetSafeHwnd() &&
        IsToolTipRelayMessage(pMsg->message))
        m_toolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CAppDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    // The NMHDR is the first member of TOOLTIPTEXT, so for this code the same pointer addresses
    // the whole structure.
    if (pHeader && pHeader->code == TTN_NEEDTEXTA)
        return OnToolTipNeedText(reinterpret_cast<TOOLTIPTEXT*>(pHeader), pResult);
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CAppDialog::OnToolTipNeedText(TOOLTIPTEXT* pTTT, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!m_bToolTipsEnabled)
        return FALSE;
    return SupplyProfileToolTip(pTTT, m_nTemplateId, m_bEditingTip, m_toolTipEditor);
}

HBRUSH CAppDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Static texts get the skin's colours without asking the base class. The WM_CTLCOLORSTATIC
    // that CAppButton sends to its parent arrives here too when the parent is such a dialog.
    if (nCtlColor == CTLCOLOR_STATIC)
        return SkinLabelColors(pDC);
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CAppDialog::OnEraseBkgnd(CDC* pDC)
{
    // The palette is the sign that a skin is set; without one the base class erases the
    // background.
    if (!m_skin.GetPalette())
        return CDialog::OnEraseBkgnd(pDC);
    m_skin.Paint(this, pDC);
    return TRUE;
}

void CAppDialog::OnPaletteChanged(CWnd* pFocusWnd)
{
    // A change this dialog caused itself is ignored, because answering it by realizing the palette
    // again could go on without end.
    if (pFocusWnd == this || !GetSafeHwnd() || !m_skin.GetPalette())
        return;
    if (RealizeSkinPalette(this, m_skin.GetPalette()) > 0)
        Invalidate(TRUE);
}

BOOL CAppDialog::OnQueryNewPalette()
{
    RealizeSkinPalette(this, m_skin.GetPalette());
    return TRUE;
}

void CAppDialog::OnContextMenu(CWnd* /*pWnd*/, CPoint /*pos*/)
{
    // No menu, and no default processing.
}

CString CAppDialog::GetControlInfo() const
{
    // The symbol of the template in the resource header the script was built
    // with; a dialog template's own IDD_ name wins over other names of the
    // same number.
    CString strSymbol("?");
    const platform::ResourceScript& script = platform::GetResourceScript();
    for (const auto& define : script.defines) {
        long long value = 0;
        if (!script.LookupSymbol(define.first, value) || value != static_cast<long long>(m_nTemplateId))
            continue;
        // A search from position 0 can match only at the start, so this is a plain prefix test.
        const bool dialogName = define.first.rfind("IDD_", 0) == 0;
        // The first name with the right number is kept as a fallback until an IDD_ name replaces
        // it and ends the search. If nothing matches, "?" remains.
        if (strSymbol == "?" || dialogName)
            strSymbol = define.first.c_str();
        if (dialogName)
            break;
    }

    // One class per header and source pair, named after the class without
    // its "C".
    CString strClass("CAppDialog");
    int status = 0;
    // typeid(*this) names the class of the actual object, even when called through a CAppDialog
    // pointer. The demangled name is allocated with malloc, so it must go back through free,
    // whatever the status says.
    if (char* pszName = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status)) {
        if (status == 0) {
            // Without the namespace: files are named after the class alone.
            const char* pszLast = std::strrchr(pszName, ':');
            // The last colon ends the namespace part: "ui::CAlertDlg" gives "CAlertDlg".
            strClass = pszLast ? pszLast + 1 : pszName;
        }
        std::free(pszName);
    }
    // CAlertDlg gives AlertDlg, hence AlertDlg.h and AlertDlg.cpp. A name without a leading "C",
    // or one of a single letter, is used whole.
    CString strFile = strClass.GetLength() > 1 && strClass[0] == 'C' ? strClass.Mid(1) : strClass;
    // Deduced from the class name, not looked up: any class other than CAppDialog is reported as
    // based on it.
    const CString strBase = strClass == "CAppDialog" ? "CDialog" : "CAppDialog";

    CString info;
    info.Format("Dialog ID: %s (%u)\nClass: %s\nHeader: %s.h\nImplementation: %s.cpp\nBase class: %s",
                strSymbol.GetString(), m_nTemplateId, strClass.GetString(), strFile.GetString(), strFile.GetString(),
                strBase.GetString());
    return info;
}

void CAppDialog::ShowControlInfo()
{
    AfxMessageBox(GetControlInfo(), MB_OK | MB_ICONINFORMATION);
}
