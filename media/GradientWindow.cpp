/*
 * Paints a page background as bands of one colour ramp, or as one solid colour, and lets an author
 * change it. Loading the record drops the palette and rebuilds the band entries, which painting
 * then reads through GetBandColour. Draw and RealizePalette do nothing until a palette object
 * exists, so the record is loaded or CreateGradientPalette called first. Edit runs the other way:
 * from the dialog into the members, then the palette, the record and a repaint. Deleting only sets
 * m_bDelete here and, from the menu, sends the parent a command.
 */
#include "media/GradientWindow.h"

#include "foundation/RegistrySettings.h"
#include "media/BackgroundDlg.h"
#include "media/PresentationMode.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "resources/ids/BackgroundDlg.h"
#include "resources/ids/ViewCommands.h"

namespace {

int MulDivInt(int a, int b, int c)
{
    // The product is taken in 64 bits so it cannot overflow before the division, and the result is
    // cut, not rounded: 219 * 256 / 220 gives 254. A zero divisor gives -1.
    return c != 0 ? static_cast<int>(static_cast<long long>(a) * b / c) : -1;
}

// Colour mask <-> the dialog's colour index.
int MaskToIndex(int nMask)
{
    // Mask bits are 1 red, 2 green, 4 blue. The dialog lists the single colours first, so mask 4
    // is index 2 and mask 3 is index 3. Blue and every unlisted mask, 0 included, take the
    // default.
    switch (nMask) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return 2;
    }
}

int IndexToMask(int nIndex)
{
    // The inverse of MaskToIndex; the two must change together. An index out of range falls back
    // to blue, as an unknown mask does there.
    static const int kMasks[7] = {1, 2, 4, 3, 5, 6, 7};
    return nIndex >= 0 && nIndex < 7 ? kMasks[nIndex] : 4;
}

} // namespace

CGradientWindow::CGradientWindow() = default;

CGradientWindow::~CGradientWindow()
{
    // Destroyed here because the members that the message handlers use still exist in the
    // destructor's body.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CGradientWindow::UpdateDataChunk(int nDirection)
{
    CDataChunk& record = GetRecord();
    // Only 1 saves; any other value loads.
    if (nDirection == 1) {
        record.SetInt(DC_GRADIENT_COLOR, m_nColorMask);
        record.SetInt(DC_GRADIENT_DIRECTION, m_nDirection);
        record.SetInt(DC_GRADIENT_STEPS, m_nSteps);
        record.SetInt(DC_GRADIENT_SOLID, m_bSolid);
        record.SetInt(DC_GRADIENT_SOLID_COLOR, static_cast<int>(m_crSolid));
        record.SetInt(DC_GRADIENT_TYPE, m_nType);
        return;
    }
    record.GetInt(DC_GRADIENT_COLOR, m_nColorMask);
    record.GetInt(DC_GRADIENT_DIRECTION, m_nDirection);
    record.GetInt(DC_GRADIENT_STEPS, m_nSteps);
    record.GetInt(DC_GRADIENT_SOLID, m_bSolid);
    // The colour is unsigned and the record gives an int, so it passes through a local and is
    // stored only when the read succeeds.
    int nColour = static_cast<int>(m_crSolid);
    if (record.GetInt(DC_GRADIENT_SOLID_COLOR, nColour))
        m_crSolid = static_cast<COLORREF>(nColour);
    record.GetInt(DC_GRADIENT_TYPE, m_nType);
    // A damaged record must not ask for a palette of no or of millions of
    // entries (a palette holds at most 65535).
    if (m_nSteps < 1 || m_nSteps > 65535)
        m_nSteps = 220;
    // Dropped first, because CreateGradientPalette(0) keeps a palette that has a handle and the
    // old colours would stay.
    m_pPalette.reset();
    CreateGradientPalette(0);
}

int CGradientWindow::CreateGradientPalette(int nForce)
{
    if (nForce == 1)
        m_pPalette.reset();
    // A palette object whose creation failed has no handle and is built again.
    if (m_pPalette && m_pPalette->GetSafeHandle())
        return 0;
    m_Entries.clear();
    if (m_bSolid) {
        m_Entries.push_back({GetRValue(m_crSolid), GetGValue(m_crSolid), GetBValue(m_crSolid), 0});
    } else {
        for (int i = 0; i < m_nSteps; ++i) {
            // The ramp starts at black, and since i stays below the step count the value fits a
            // byte. With 220 steps, band 110 gets 128 and band 219 gets 254.
            const BYTE v = static_cast<BYTE>(MulDivInt(i, 256, m_nSteps));
            m_Entries.push_back({static_cast<BYTE>((m_nColorMask & 1) ? v : 0),
                                 static_cast<BYTE>((m_nColorMask & 2) ? v : 0),
                                 static_cast<BYTE>((m_nColorMask & 4) ? v : 0), 0});
        }
    }
    // LOGPALETTE already holds one entry, so the block has room for one more than is filled in.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + m_Entries.size() * sizeof(PALETTEENTRY));
    auto* pLog = reinterpret_cast<LOGPALETTE*>(block.data());
    pLog->palVersion = 0x300;
    // The limit on loaded step counts keeps this 16-bit count from being cut.
    pLog->palNumEntries = static_cast<WORD>(m_Entries.size());
    for (size_t i = 0; i < m_Entries.size(); ++i)
        pLog->palPalEntry[i] = m_Entries[i];
    m_pPalette = std::make_unique<CPalette>();
    return m_pPalette->CreatePalette(pLog);
}

COLORREF CGradientWindow::GetBandColour(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_Entries.size()))
        return 0;
    const PALETTEENTRY& e = m_Entries[static_cast<size_t>(i)];
    // PALETTERGB makes GDI match the colour against the palette selected into the DC, so Draw
    // selects it before filling.
    return PALETTERGB(e.peRed, e.peGreen, e.peBlue);
}

void CGradientWindow::Draw(CDC* pDC)
{
    if (!pDC || !m_pPalette)
        return;
    ++m_nPaintCount;
    CPalette* pOld = pDC->SelectPalette(m_pPalette.get(), m_nPaletteMode != 0);
    pDC->RealizePalette();
    CRect rc;
    GetClientRect(&rc);
    if (m_bSolid) {
        CBrush brush(m_crSolid);
        pDC->FillRect(&rc, &brush);
    } else {
        // Directions 0 and 1 stack the bands down the height; other values lay them across the
        // width. 1 and 3 reverse the ramp, so the default 1 has its brightest band at the top.
        const BOOL bHorizontalBands = m_nDirection == 0 || m_nDirection == 1;
        const int extent = bHorizontalBands ? rc.Height() : rc.Width();
        const BOOL bReversed = m_nDirection == 1 || m_nDirection == 3;
        for (int i = 0; i < m_nSteps; ++i) {
            // A band ends where the next one starts, by the same formula, so there are no gaps and
            // the last ends at the full extent. With 220 steps over 100 pixels, band 0 is empty
            // and band 2 covers pixel 0.
            const int from = i == 0 ? 0 : MulDivInt(i, extent, m_nSteps);
            const int to = MulDivInt(i + 1, extent, m_nSteps);
            CRect band = bHorizontalBands ? CRect(0, from, rc.Width(), to) : CRect(from, 0, to, rc.Height());
            CBrush brush(GetBandColour(bReversed ? m_nSteps - 1 - i : i));
            pDC->FillRect(&band, &brush);
        }
    }
    if (IsPresentationWriterMode() && m_bGrid) {
        // A spacing of 0 would keep the loops below from ending, so a setting that is not positive
        // becomes 5.
        const int g = g_regGridSize.GetValue() > 0 ? g_regGridSize.GetValue() : 5;
        for (int x = 0; x < rc.Width(); x += g)
            for (int y = 0; y < rc.Height(); y += g) {
                pDC->SetPixelV(x + 1, y + 1, RGB(255, 255, 255));
                pDC->SetPixelV(x, y, RGB(0, 0, 0));
            }
    }
    // The old palette goes back so that m_pPalette is not left selected in the DC when it is later
    // replaced.
    if (pOld) {
        pDC->SelectPalette(pOld, TRUE);
        pDC->RealizePalette();
    }
}

int CGradientWindow::RealizePalette(CDC* pDC, int nMode)
{
    if (!pDC || !m_pPalette)
        return 0;
    const BOOL bBackground = nMode == 1 || (nMode == 2 && m_nPaletteMode != 0);
    CPalette* pOld = pDC->SelectPalette(m_pPalette.get(), bBackground);
    // The count of entries whose mapping changed; OnPaletteChanged repaints on it.
    const int n = static_cast<int>(pDC->RealizePalette());
    if (pOld)
        pDC->SelectPalette(pOld, TRUE);
    return n;
}

int CGradientWindow::Edit()
{
    CBackgroundDlg dlg(GetSafeHwnd() ? GetParent() : nullptr);
    dlg.m_nColorIndex = MaskToIndex(m_nColorMask);
    // A direction outside 0 to 3 is shown as 0, and OK then stores what the dialog holds.
    dlg.m_nDirectionIndex = m_nDirection >= 0 && m_nDirection <= 3 ? m_nDirection : 0;
    dlg.m_nTypeIndex = m_nType;
    dlg.m_bSolid = m_bSolid;
    dlg.m_crSolid = m_crSolid;
    const int nResult = static_cast<int>(dlg.DoModal());
    if (nResult != IDOK)
        return nResult;
    m_bDelete = dlg.m_bDelete;
    m_bSolid = dlg.m_bSolid;
    m_crSolid = dlg.m_crSolid;
    m_nType = dlg.m_nTypeIndex;
    m_nColorMask = IndexToMask(dlg.m_nColorIndex);
    m_nDirection = dlg.m_nDirectionIndex;
    // Comes after the members are set, since the palette is built from them. A window without a
    // palette stays without one.
    if (m_pPalette) {
        m_pPalette.reset();
        CreateGradientPalette(0);
    }
    UpdateDataChunk(1);
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        if (CWnd* pParent = GetParent())
            pParent->Invalidate(TRUE);
    }
    return nResult;
}

void CGradientWindow::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc);
}

BOOL CGradientWindow::OnEraseBkgnd(CDC* pDC)
{
    return TRUE; // the paint covers the whole client area
}

BOOL CGradientWindow::OnQueryNewPalette()
{
    if (!GetSafeHwnd())
        return 0;
    CClientDC dc(this);
    RealizePalette(&dc, 0);
    return 1;
}

void CGradientWindow::OnPaletteChanged(CWnd* pFocusWnd)
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    // Realised as background, so that answering another window's change does not compete for the
    // foreground colours.
    if (RealizePalette(&dc, 1) > 0)
        Invalidate(TRUE);
}

void CGradientWindow::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    // The background's menu edits and deletes it: an author's, as every
    // element's menu is; a reader's right click changes nothing.
    if (!IsPresentationWriterMode())
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_BACKGROUND_POPUP))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    // A colour background has no effect or transition of its own to set.
    pPopup->EnableMenuItem(ID_BACKGROUND_EFFECTS, MF_BYCOMMAND | MF_GRAYED);
    pPopup->EnableMenuItem(ID_BACKGROUND_TRANSITION, MF_BYCOMMAND | MF_GRAYED);
    // TPM_RETURNCMD returns the chosen command here; a dismissed menu gives 0 and nothing happens.
    const UINT nCommand = static_cast<UINT>(pPopup->TrackPopupMenu(TPM_RETURNCMD, pos.x, pos.y, this));
    if (nCommand == ID_BACKGROUND_EDIT) {
        Edit();
    } else if (nCommand == ID_BACKGROUND_DELETE) {
        if (AfxMessageBox("Confirm Deletion from Book", MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
            return;
        // Set before the message, because SendMessage runs the parent's handler before it returns.
        m_bDelete = 1;
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_COMMAND, ID_DELETE_IMAGE, reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
}
