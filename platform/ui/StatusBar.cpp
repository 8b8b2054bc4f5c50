/*
 * Keeps a row of panes and paints them all in one pass. SetIndicators builds the row; SetPaneText
 * and SetPaneInfo change one pane by index and ask for a repaint only on a real change.
 * OnUpdateCmdUI walks the panes with a StatusCmdUI, which turns a handler's Enable and SetText
 * into those same setters. OnPaint works out the positions afresh from the stored widths, so no
 * pane rectangles are kept between paints.
 */
#include "platform/ui/StatusBar.h"

#include "platform/core/Codepage.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowRecord.h"

#include <QPainter>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// The pane state an update handler of an indicator sets.
class StatusCmdUI : public CCmdUI {
public:
    CStatusBar* bar = nullptr;
    // Reads the pane first so that id and width go back unchanged and only the SBPS_DISABLED bit
    // moves. OnPaint leaves out a disabled pane's text but can still draw its border.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT id, style;
        int width;
        bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
        bar->SetPaneInfo(static_cast<int>(m_nIndex), id, bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED), width);
    }
    void SetCheck(int) override {}
    void SetText(LPCTSTR lpszText) override { bar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};

} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALIGN_ANY;
    if (!m_dwStyle)
        m_dwStyle = CBRS_ALIGN_BOTTOM;
    // The low word of dwStyle is dropped because it holds control bar bits, not general window
    // styles.
    if (!CWnd::Create(nullptr, nullptr, (dwStyle & ~CBRS_ALIGN_ANY & 0xFFFF0000u) | WS_CHILD, CRect(0, 0, 100, 20),
                      pParentWnd, nID))
        return FALSE;
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
        frame->AddControlBar(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        Pane p;
        p.id = lpIDArray ? lpIDArray[i] : 0;
        p.style = i == 0 ? SBPS_NOBORDERS | SBPS_STRETCH : SBPS_NORMAL;
        if (p.id != 0)
            p.text.LoadString(p.id);
        // Allows 7 pixels a character plus 8, at least 40: length 3 gives 29, raised to 40, and
        // length 6 gives 50. Pane 0 needs no width, as OnPaint gives it what is left.
        p.width = i == 0 ? 0 : std::max(40, p.text.GetLength() * 7 + 8);
        // Pane 0 starts with this string or "Ready", whatever was loaded for its own id.
        if (i == 0 && !p.text.LoadString(0xE001))
            p.text = "Ready";
        m_panes.push_back(p);
    }
    Invalidate();
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    CString text = lpszNewText ? lpszNewText : "";
    // Setting the same text again costs no repaint.
    if (m_panes[static_cast<size_t>(nIndex)].text == text)
        return TRUE;
    m_panes[static_cast<size_t>(nIndex)].text = text;
    if (bUpdate)
        Invalidate();
    return TRUE;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].text : CString();
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    bool changed = p.id != nID || p.style != nStyle || p.width != cxWidth;
    p.id = nID;
    p.style = nStyle;
    p.width = cxWidth;
    if (changed)
        Invalidate();
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // Cleared first, so a bad index yields zeros.
    nID = 0;
    nStyle = 0;
    cxWidth = 0;
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const Pane& p = m_panes[static_cast<size_t>(nIndex)];
    nID = p.id;
    nStyle = p.style;
    cxWidth = p.width;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == nIDFind)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(32767, 20);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    StatusCmdUI state;
    state.bar = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // Pane 0 is left out of command updates. m_nIndex is both the loop counter and the pane that
    // Enable and SetText act on.
    for (state.m_nIndex = 1; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].id;
        state.DoUpdate(pTarget, FALSE);
    }
    (void)bDisableIfNoHndler;
}

BOOL CStatusBar::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole bar, so nothing needs erasing first.
    return TRUE;
}

void CStatusBar::OnPaint()
{
    CPaintDC dc(this);
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!rec)
        return;
    platform::Surface& surface = rec->GetSurface();
    QPainter p(&surface.Image());
    p.translate(-surface.Offset());
    QRect all = rec->rect();
    p.fillRect(all, QColor(240, 240, 240));
    p.setPen(QColor(160, 160, 160));
    p.drawLine(all.topLeft(), all.topRight());
    // Fixed panes from the right; the stretching first pane takes the rest.
    int right = all.right() - 2;
    std::vector<QRect> rects(m_panes.size());
    // In a bar 400 wide starting at 0, right begins at 397. A single fixed pane of width 40 gets w
    // = 46 and spans 351 to 396; right drops to 349, and pane 0 gets x = 2 and width 347.
    for (size_t i = m_panes.size(); i-- > 1;) {
        int w = std::max(m_panes[i].width, 0) + 6;
        rects[i] = QRect(right - w, 3, w, all.height() - 5);
        right -= w + 2;
    }
    if (!m_panes.empty())
        rects[0] = QRect(2, 3, std::max(right - 2, 0), all.height() - 5);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    p.setFont(font);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& pane = m_panes[i];
        if (!(pane.style & SBPS_NOBORDERS)) {
            p.setPen(QColor(160, 160, 160));
            p.drawRect(rects[i].adjusted(0, 0, -1, -1));
        }
        if (pane.style & SBPS_DISABLED)
            continue;
        p.setPen(Qt::black);
        p.drawText(rects[i].adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdString(platform::ToUtf8(pane.text.str())));
    }
    // Ends painting before the surface is notified; the painter would otherwise stay active on the
    // image until the function returns.
    p.end();
    surface.NotifyDrawn(all.translated(-surface.Offset()));
}
