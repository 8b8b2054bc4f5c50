/*
 * Draws a row of image buttons and turns a click on one into a WM_COMMAND posted to the docking
 * frame. Buttons come from a toolbar template or an id array, and their places are worked out
 * afresh from the button sizes whenever painting, hit testing or the tips need them. WindowProc
 * passes the mouse to the tip control and follows the button under the pointer, while press and
 * release share m_nPressed. On idle the frame's update pass runs over the buttons through
 * ToolCmdUI, which writes the enabled and checked state into their styles. The tip control must
 * exist before UpdateTools has an effect.
 */
#include "platform/ui/ToolBar.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"

#include <QPainter>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {

// The status bar's text when no command is pointed at.
constexpr UINT kIdleMessage = 0xE001;

// Carries an update handler's Enable and SetCheck over to the button at m_nIndex. OnUpdateCmdUI
// sets bar before the first DoUpdate; the methods here use it without a test.
class ToolCmdUI : public CCmdUI {
public:
    CToolBar* bar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        bar->SetButtonStyle(static_cast<int>(m_nIndex), bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
    }
    void SetCheck(int nCheck) override
    {
        // Both check bits are cleared first so that one at most is set afterwards: going from 2 to
        // 1 drops TBBS_INDETERMINATE and sets TBBS_CHECKED, and 0 leaves neither.
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            style |= TBBS_CHECKED;
        else if (nCheck == 2)
            style |= TBBS_INDETERMINATE;
        // TBBS_CHECKBOX goes on even for nCheck 0, so a button once given a check state stays
        // marked as a check button.
        bar->SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
    }
    // The buttons show pictures alone, so a handler's text has no place to go.
    void SetText(LPCTSTR) override {}
};

// The button images of the toolbar's bitmap, kept per bar handle.
std::map<const CToolBar*, QImage>& Images()
{
    static std::map<const CToolBar*, QImage> images;
    return images;
}

} // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar()
{
    // The map is keyed by the bar's address. Without this a later bar built at the same address
    // would draw this one's pictures.
    Images().erase(this);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    // The alignment, tip and sizing bits stay in m_dwStyle for the bar itself; a bar given no side
    // goes to the top.
    m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_TOP;
    // The window gets the high half of dwStyle alone, as the low half holds bar bits. CBRS_GRIPPER
    // is masked out by name so that it does not reach the window as a window style.
    if (!CWnd::Create(nullptr, nullptr, (dwStyle & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD, CRect(0, 0, 100, 28),
                      pParentWnd, nID))
        return FALSE;
    // The tip control needs a live parent window, so it comes after CWnd::Create. Buttons set
    // later find it there and register their tips.
    if (m_dwStyle & CBRS_TOOLTIPS)
        m_toolTip.Create(this);
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd)) {
        frame->AddControlBar(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    const platform::ToolbarTemplate* t = platform::FindToolbarTemplate(platform::ResourceId(nIDResource));
    if (!t)
        return FALSE;
    // Seven pixels are added each way for the button's border: a 16x15 picture gives a 23x22
    // button. This comes before SetButtons so that the layout and tip rectangles made there use
    // the new size.
    if (t->buttonWidth > 0 && t->buttonHeight > 0)
        SetSizes(CSize(t->buttonWidth + 7, t->buttonHeight + 7), CSize(t->buttonWidth, t->buttonHeight));
    SetButtons(t->buttons.data(), static_cast<int>(t->buttons.size()));
    // The BITMAP resource of the same id holds the button pictures side by
    // side (a packed DIB, read by the drawing layer).
    CBitmap strip;
    // A missing bitmap is no failure: img stays null, the buttons are set all the same and the
    // result is TRUE.
    QImage img;
    if (strip.LoadBitmap(nIDResource))
        img = platform::BitmapToImage(static_cast<HBITMAP>(strip.GetSafeHandle())).convertToFormat(QImage::Format_ARGB32);
    if (!img.isNull()) {
        // The bitmap's light grey background shows the bar through.
        for (int y = 0; y < img.height(); ++y) {
            // Reading a row as QRgb needs the 32-bit format converted to above. The comparison
            // leaves out the alpha byte, and the 0 written is a fully transparent pixel.
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if ((line[x] & 0xFFFFFF) == 0xC0C0C0)
                    line[x] = 0;
        }
        Images()[this] = img;
    }
    Invalidate();
    return TRUE;
}

// Replaces the buttons. Id 0 makes a separator, which takes no picture, so picture numbers count
// the real buttons: ids 100, 0, 101 get images 0, -1, 1. A null array gives nIDCount separators.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        b.id = lpIDArray ? lpIDArray[i] : 0;
        b.style = b.id == 0 ? TBBS_SEPARATOR : TBBS_BUTTON;
        b.image = b.id == 0 ? -1 : image++;
        m_buttons.push_back(b);
    }
    UpdateTools();
    if (auto* frame = GetDockingFrame())
        frame->RecalcLayout();
    Invalidate();
    return TRUE;
}

// An index out of range gives 0, which is also a separator's id.
UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

// The first match counts; looking for 0 finds the first separator.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)].id == nIDFind)
            return i;
    return -1;
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    UINT& style = m_buttons[static_cast<size_t>(nIndex)].style;
    // The idle pass sets styles over and over, so a button is repainted just when its style really
    // changes.
    if (style != nStyle) {
        style = nStyle;
        CRect rc;
        GetItemRect(nIndex, &rc);
        InvalidateRect(&rc);
    }
}

// Adds up the widths from the left edge, 4 pixels in, with 8 for a separator. With 24x22 buttons,
// the row button, separator, button lies at x 4 to 28, 28 to 36 and 36 to 60, from y 2 to 24. An
// index out of range gives an empty rectangle.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    int x = 4;
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        int w = (b.style & TBBS_SEPARATOR) ? 8 : m_sizeButton.cx;
        if (i == nIndex) {
            *lpRect = CRect(x, 2, x + w, 2 + m_sizeButton.cy);
            return;
        }
        x += w;
    }
    *lpRect = CRect();
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    UpdateTools();
}

void CToolBar::UpdateTools()
{
    if (!m_toolTip.GetSafeHwnd())
        return;
    // SetButtons has already replaced m_buttons by now, so the old tools are removed by the ids
    // remembered in m_toolIds.
    for (UINT id : m_toolIds)
        m_toolTip.DelTool(this, id);
    m_toolIds.clear();
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        if (b.style & TBBS_SEPARATOR)
            continue;
        // The tip control keeps a copy of the rectangle, so the tools must be rebuilt whenever
        // sizes or buttons change.
        CRect rc;
        GetItemRect(i, &rc);
        m_toolTip.AddTool(this, LPSTR_TEXTCALLBACK, &rc, b.id);
        m_toolIds.push_back(b.id);
    }
}

BOOL CToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The frame knows the command texts.
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Text requests from the bar's own tip control are passed on to the frame. Without a frame the
    // request still counts as handled and its text stays empty, so no tip shows.
    if (hdr && hdr->code == TTN_NEEDTEXT && hdr->hwndFrom == m_toolTip.GetSafeHwnd()) {
        if (CFrameWnd* frame = GetDockingFrame())
            *pResult = frame->SendMessage(WM_NOTIFY, wParam, lParam);
        return TRUE;
    }
    return CControlBar::OnNotify(wParam, lParam, pResult);
}

void CToolBar::SetHot(int nIndex)
{
    // Mouse moves come in a stream; the status text is set just when the button under the pointer
    // changes.
    if (nIndex == m_nHot)
        return;
    m_nHot = nIndex;
    // With CBRS_FLYBY the status bar follows the pointer.
    if (m_dwStyle & CBRS_FLYBY) {
        if (CFrameWnd* frame = GetDockingFrame())
            frame->SetMessageText(nIndex >= 0 ? m_buttons[static_cast<size_t>(nIndex)].id : kIdleMessage);
    }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // The tip control learns of the mouse through RelayEvent, so moves and clicks alike are
        // handed to it.
        if (m_toolTip.GetSafeHwnd()) {
            MSG msg{m_hWnd, message, wParam, lParam, 0, POINT{0, 0}};
            m_toolTip.RelayEvent(&msg);
        }
        // While a button is held down the hot button stays as it is, which keeps the pressed
        // command's text in the status bar.
        if (message == WM_MOUSEMOVE && m_nPressed < 0) {
            SetHot(HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));
            // A leave request is used up once WM_MOUSELEAVE is sent, so it is made again on each
            // move.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
        break;
    case WM_MOUSELEAVE:
        if (m_toolTip.GetSafeHwnd())
            m_toolTip.Pop();
        SetHot(-1);
        return 0;
    case WM_CAPTURECHANGED:
        // A box that opened took the mouse from a pressed button: the press
        // ends without its command.
        if (m_nPressed >= 0 && CWnd::GetCapture() != this) {
            CRect rc;
            GetItemRect(m_nPressed, &rc);
            m_nPressed = -1;
            InvalidateRect(&rc);
        }
        break;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL)
{
    // The height is the button's plus the 2 pixels above and below that GetItemRect leaves: 22
    // gives 26.
    return CSize(32767, m_sizeButton.cy + 4);
}

// A separator or a place between and around the buttons gives -1.
int CToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect rc;
        GetItemRect(i, &rc);
        if (rc.PtInRect(point) && !(m_buttons[static_cast<size_t>(i)].style & TBBS_SEPARATOR))
            return i;
    }
    return -1;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    ToolCmdUI state;
    state.bar = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // m_nIndex is both the loop counter and the button ToolCmdUI changes, so a skipped separator
    // still uses up its index.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const Button& b = m_buttons[state.m_nIndex];
        if (b.style & TBBS_SEPARATOR)
            continue;
        state.m_nID = b.id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::OnLButtonDown(UINT, CPoint point)
{
    int i = HitTest(point);
    if (i < 0 || (m_buttons[static_cast<size_t>(i)].style & TBBS_DISABLED))
        return;
    m_nPressed = i;
    // With the capture the release arrives here even when the pointer has left the bar.
    SetCapture();
    CRect rc;
    GetItemRect(i, &rc);
    InvalidateRect(&rc);
    if (auto* frame = GetDockingFrame())
        frame->SetMessageText(m_buttons[static_cast<size_t>(i)].id);
}

void CToolBar::OnLButtonUp(UINT, CPoint point)
{
    // m_nPressed is cleared before the capture is released; otherwise WM_CAPTURECHANGED would take
    // the release for a press broken off.
    int pressed = m_nPressed;
    m_nPressed = -1;
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    if (pressed < 0)
        return;
    CRect rc;
    GetItemRect(pressed, &rc);
    InvalidateRect(&rc);
    CFrameWnd* frame = GetDockingFrame();
    if (frame)
        frame->SetMessageText(kIdleMessage);
    // The command goes out if the release is on the pressed button and that is still enabled, as
    // an idle update may have disabled it meanwhile. It is posted, so its handler runs after this
    // method is done.
    if (HitTest(point) == pressed && frame && !(m_buttons[static_cast<size_t>(pressed)].style & TBBS_DISABLED))
        frame->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_buttons[static_cast<size_t>(pressed)].id), 0), 0);
}

BOOL CToolBar::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole bar, so erasing first would just flicker.
    return TRUE;
}

void CToolBar::OnPaint()
{
    CPaintDC dc(this);
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!rec)
        return;
    platform::Surface& surface = rec->GetSurface();
    QPainter p(&surface.Image());
    // The surface image starts at Offset(), so the painter is shifted to let the code below draw
    // in the bar's own coordinates.
    p.translate(-surface.Offset());
    QRect all = rec->rect();
    p.fillRect(all, QColor(240, 240, 240));
    auto images = Images().find(this);
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        CRect rc;
        GetItemRect(i, &rc);
        QRect r(rc.left, rc.top, rc.Width(), rc.Height());
        if (b.style & TBBS_SEPARATOR) {
            p.setPen(QColor(160, 160, 160));
            p.drawLine(r.center().x(), r.top() + 2, r.center().x(), r.bottom() - 2);
            continue;
        }
        if (i == m_nPressed || (b.style & TBBS_CHECKED)) {
            p.fillRect(r, QColor(210, 220, 235));
            p.setPen(QColor(120, 140, 170));
            // drawRect's outline reaches one pixel past the rectangle's width and height, so it is
            // drawn one smaller.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (images != Images().end() && b.image >= 0) {
            // Pictures lie side by side: image 2 at 16 pixels wide starts at x 32. It is centred
            // in the button, for 16x15 in 24x22 at 4 from the left and 3 from the top.
            QRect src(b.image * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy);
            QPoint at(r.left() + (r.width() - m_sizeImage.cx) / 2, r.top() + (r.height() - m_sizeImage.cy) / 2);
            if (b.style & TBBS_DISABLED)
                p.setOpacity(0.35);
            p.drawImage(at, images->second, src);
            // Opacity stays set on the painter, so it is put back before the next button is drawn.
            p.setOpacity(1.0);
        }
    }
    // Painting must be finished before the surface is told what changed, in the image's
    // coordinates.
    p.end();
    surface.NotifyDrawn(all.translated(-surface.Offset()));
}
