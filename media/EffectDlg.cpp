/*
 * Shows the author's transition choice in two list boxes and a check box, and takes it back into
 * the members. The values in the members are shown when the dialog opens, and OnOK writes the
 * selected effect and direction back. OnCommand sends each control's notification to its handler,
 * and the handlers keep the enabled state of the controls in step with the check box and the
 * chosen effect. A test run works on m_TestRecord and leaves the stored choice alone.
 */
#include "media/EffectDlg.h"

#include "foundation/RegistrySettings.h"
#include "foundation/ui/PaletteBitmap.h"
#include "media/TransitionPresenter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Dib.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "resources/ids/EffectDlg.h"

#include <cstring>

CEffectDlg::CEffectDlg(CWnd* pParent) : CAppDialog(IDD_EDIT_EFFECT, pParent) {}

CEffectDlg::~CEffectDlg() = default;

void CEffectDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EFFECT_TEST, m_btnTest);
    DDX_Control(pDX, IDC_EFFECT_RANDOMIZE, m_checkRandomize);
    DDX_Control(pDX, IDC_EFFECT_DIRECTION, m_listDirection);
    DDX_Control(pDX, IDC_EFFECT_PREVIEW, m_framePreview);
    DDX_Control(pDX, IDC_EFFECT_LIST, m_listEffect);
    DDX_Check(pDX, IDC_EFFECT_RANDOMIZE, m_bRandomize);
}

// The lists are filled once the base class has set up the controls. OnRandomize comes last because
// it reads the check box back, so the box must already show m_bRandomize by then.
BOOL CEffectDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    FillLists();
    UpdateData(FALSE);
    OnRandomize();
    return TRUE;
}

void CEffectDlg::FillLists()
{
    m_listEffect.ResetContent();
    CString strName;
    // The bound is inclusive: a count of 20 would give 21 rows, ids 0 to 20. Index -1 appends
    // without sorting, which keeps the row number equal to the id, and ApplyDirectionRule relies
    // on that.
    for (int id = 0; id <= CTransitionSettings::GetEffectCount(); ++id) {
        const int n = m_listEffect.InsertString(-1, CTransitionSettings::GetEffectName(strName, id));
        m_listEffect.SetItemData(n, static_cast<DWORD_PTR>(id));
        if (id == m_nEffect)
            m_listEffect.SetCurSel(n);
    }
    m_listDirection.ResetContent();
    for (int d = 0; d < 8; ++d) {
        const int n = m_listDirection.InsertString(-1, CTransitionSettings::GetDirectionName(d));
        m_listDirection.SetItemData(n, static_cast<DWORD_PTR>(d));
    }
    // A direction of -1, which OnOK stores when no row is selected, clears the selection.
    m_listDirection.SetCurSel(m_nDirection);
}

void CEffectDlg::OnRandomize()
{
    UpdateData(TRUE);
    const BOOL bEnable = m_bRandomize == 0;
    m_listEffect.EnableWindow(bEnable);
    m_listDirection.EnableWindow(bEnable);
    m_btnTest.EnableWindow(bEnable);
    // Has to come last, as it overrules the state the direction list was given above.
    ApplyDirectionRule();
}

void CEffectDlg::ApplyDirectionRule()
{
    const int n = m_listEffect.GetCurSel();
    // Only rows 1 and 2 let the author choose a direction. With no row selected n is -1 and the
    // list is disabled.
    m_listDirection.EnableWindow((n == 1 || n == 2) && m_bRandomize == 0);
}

void CEffectDlg::OnEffectChanged()
{
    ApplyDirectionRule();
}

void CEffectDlg::OnOK()
{
    UpdateData(TRUE);
    const int nEffect = m_listEffect.GetCurSel();
    const int nDirection = m_listDirection.GetCurSel();
    // The id is taken from the item data, and -1 stands for no selection.
    m_nEffect = nEffect >= 0 ? static_cast<int>(m_listEffect.GetItemData(nEffect)) : -1;
    m_nDirection = nDirection >= 0 ? static_cast<int>(m_listDirection.GetItemData(nDirection)) : -1;
    EndDialog(IDOK);
}

BOOL CEffectDlg::DrawSample(CDC* pDC, int nSample, int cx, int cy)
{
    // The sample pictures are bitmap files kept as resources of their own
    // type; the preview stretches them over the frame.
    HRSRC hInfo = ::FindResource(nullptr, nSample == 0 ? "TRANSIT1" : "TRANSIT2", "MYBITMAP");
    if (!hInfo)
        return FALSE;
    const auto* pBytes = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, hInfo)));
    const DWORD nSize = ::SizeofResource(nullptr, hInfo);
    // Both headers, 14 + 40 = 54 bytes, must fit before either is read.
    if (!pBytes || nSize < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return FALSE;
    BITMAPFILEHEADER file;
    std::memcpy(&file, pBytes, sizeof(file));
    // The header lies at byte 14 of the file: it is read from an aligned copy.
    CDibInfoCopy info;
    if (file.bfType != 0x4D42 || file.bfOffBits >= nSize ||
        !info.Take(pBytes + sizeof(BITMAPFILEHEADER), nSize - sizeof(BITMAPFILEHEADER)))
        return FALSE;
    const BITMAPINFO* pInfo = info.Info();
    const int w = pInfo->bmiHeader.biWidth;
    // A negative height marks a top-down bitmap. The source rectangle needs the plain row count,
    // so -240 becomes 240.
    const int h = pInfo->bmiHeader.biHeight < 0 ? -pInfo->bmiHeader.biHeight : pInfo->bmiHeader.biHeight;
    pDC->SetStretchBltMode(COLORONCOLOR);
    return ::StretchDIBits(pDC->GetSafeHdc(), 0, 0, cx, cy, 0, 0, w, h, pBytes + file.bfOffBits, pInfo,
                           DIB_RGB_COLORS, SRCCOPY) != 0;
}

void CEffectDlg::OnTest()
{
    CRect rc;
    m_framePreview.GetWindowRect(&rc);
    // The frame's rectangle comes in screen coordinates, but the dialog's DC draws in client
    // coordinates.
    ScreenToClient(&rc);
    const int nEffect = m_listEffect.GetCurSel();
    if (nEffect < 0)
        return;
    const int nDirection = m_listDirection.GetCurSel();
    CClientDC dc(this);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap picture;
    // Made from the dialog's DC, because a fresh memory DC holds a monochrome bitmap and would
    // give a monochrome picture.
    picture.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* pOld = memory.SelectObject(&picture);
    DrawSample(&memory, m_nTestToggle, rc.Width(), rc.Height());
    m_TestRecord.m_nEffect = static_cast<int>(m_listEffect.GetItemData(nEffect));
    m_TestRecord.m_dDuration = 0.7;
    m_TestRecord.m_nDirection = nDirection >= 0 ? static_cast<int>(m_listDirection.GetItemData(nDirection)) : -1;
    {
        // The block limits the presenter's life to the run itself.
        CTransitionPresenter presenter(this);
        m_TestRecord.Run(&dc, &memory, rc, TRUE);
    }
    // The picture must leave the DC before it is destroyed, since GDI does not delete a bitmap
    // that is still selected.
    memory.SelectObject(pOld);
    m_nTestToggle ^= 1;
}

void CEffectDlg::OnChooseSample(int nSample)
{
    CRegStringSetting& setting = nSample == 0 ? g_regEffectsSample1 : g_regEffectsSample2;
    CFileDialog dlg(TRUE, nullptr, setting.GetValue(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    "Pictures (*.bmp;*.gif;*.jpg;*.png)|*.bmp;*.gif;*.jpg;*.png|All Files (*.*)|*.*||", this);
    // The reference makes this assignment land in the setting of the chosen sample. Cancel leaves
    // the setting as it was.
    if (dlg.DoModal() == IDOK)
        setting = dlg.GetPathName();
}

BOOL CEffectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nCode == BN_CLICKED && nId == IDC_EFFECT_TEST) {
        OnTest();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nId == IDC_EFFECT_RANDOMIZE) {
        OnRandomize();
        return TRUE;
    }
    if (nCode == BN_CLICKED && (nId == IDC_EFFECT_IMAGE_ONE || nId == IDC_EFFECT_IMAGE_TWO)) {
        OnChooseSample(nId == IDC_EFFECT_IMAGE_ONE ? 0 : 1);
        return TRUE;
    }
    // A double click in either list is a shortcut for the Test button.
    if (nCode == LBN_DBLCLK && (nId == IDC_EFFECT_LIST || nId == IDC_EFFECT_DIRECTION)) {
        OnTest();
        return TRUE;
    }
    if (nCode == LBN_SELCHANGE && nId == IDC_EFFECT_LIST) {
        OnEffectChanged();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}
