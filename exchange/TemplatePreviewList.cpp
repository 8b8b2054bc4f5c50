/*
 * Shows named thumbnails in a scrolling grid whose layout follows from the client width, the cell
 * size and the scroll position. Items refer by index to a list of distinct picture files, while
 * the cache holds the picture windows, asked for by file and item index. Painting draws only what
 * the cache already has and posts a message when a visible item lacks its picture; the handler of
 * that message makes the windows, and the next paint places them. Layout changes go through the
 * scroll range before the scroll position, because the position is clamped to that range. Clicks
 * select an item and are posted to the parent as commands.
 */
#include "exchange/TemplatePreviewList.h"

#include "images/Image.h"
#include "platform/core/File.h"
#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"

#include <algorithm>
#include <cstring>

namespace {

// The picture of a thumbnail: the wheel turned over it scrolls the list,
// as it does over the rest of the list.
class CThumbnailImage : public CImage {
protected:
    // The delta and the point are packed as 16-bit words that keep their sign bits: -120 travels
    // as 0xFF88 and reads as -120 again when taken as a short. Without a parent the picture
    // handles the wheel itself.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override
    {
        if (CWnd* pList = GetParent())
            return static_cast<BOOL>(pList->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, static_cast<WORD>(zDelta)),
                                                         MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
        return CImage::OnMouseWheel(nFlags, zDelta, pt);
    }
};

// A thumbnail: a picture element that shows its file in proportion and
// hands its mouse presses to the list.
class CThumbnailWindow : public CPreviewWindow {
public:
    CThumbnailImage image;
    CString GetFileName() const override { return image.GetFileName(); }
    void Hide() override
    {
        if (image.GetSafeHwnd())
            image.ShowWindow(SW_HIDE);
    }
    // The picture is freed while its window still exists. The handle is checked because the maker
    // drops this object when the window could not be created.
    ~CThumbnailWindow() override
    {
        image.FreeImage();
        if (image.GetSafeHwnd())
            image.DestroyWindow();
    }
};

// Whether the file begins as a picture of the kind its extension names:
// a file that does not is no thumbnail, and its reader is not asked (it
// would tell the author about a file the author never chose).
bool BeginsAsItsKind(const CString& strFile)
{
    // Four characters take in the dot, so "a.jpeg" yields "JPEG", matches no row below and is left
    // to its reader.
    CString ext = strFile.Right(4);
    ext.MakeUpper();
    struct Signature {
        const char* ext;
        const char* bytes;
        size_t length;
    };
    // An extension may have several rows, as .TIF has, and any one of them is enough. The length
    // is stored because some marks hold a zero byte, at which a string comparison would stop.
    static const Signature kSignatures[] = {
        {".GIF", "GIF8", 4},         {".JPG", "\xFF\xD8\xFF", 3},     {".PNG", "\x89PNG", 4},
        {".BMP", "BM", 2},           {".TIF", "II*\0", 4},             {".TIF", "MM\0*", 4},
        {".PCX", "\x0A", 1},
    };
    // Tells a listed kind whose bytes do not match (refused) from an extension that is not in the
    // table (accepted).
    bool bKnown = false;
    BYTE head[4] = {};
    UINT nRead = 0;
    CFile file;
    for (const Signature& sig : kSignatures) {
        if (ext != sig.ext)
            continue;
        // The file is opened once, at the first row with its extension; a second .TIF row compares
        // the bytes already read.
        if (!bKnown) {
            bKnown = true;
            if (!file.Open(strFile, CFile::modeRead | CFile::shareDenyNone))
                return false;
            nRead = file.Read(head, sizeof head);
            file.Close();
        }
        // A file shorter than the mark cannot match through the zeros that head was filled with.
        if (nRead >= sig.length && std::memcmp(head, sig.bytes, sig.length) == 0)
            return true;
    }
    // Other kinds are left to their readers.
    return !bKnown;
}

} // namespace

CTemplatePreviewList::CTemplatePreviewList()
{
    // Makes the window for one item, or returns null when the file gives no picture. A failed file
    // is remembered by name, so it is tried once and not again at each paint, also for other items
    // that share it.
    m_cache.SetMaker([this](const CString& strFile, int nKey) -> std::unique_ptr<CPreviewWindow> {
        if (std::find(m_noPicture.begin(), m_noPicture.end(), strFile) != m_noPicture.end())
            return nullptr;
        if (!BeginsAsItsKind(strFile)) {
            m_noPicture.push_back(strFile);
            return nullptr;
        }
        auto pWindow = std::make_unique<CThumbnailWindow>();
        CImage& image = pWindow->image;
        image.m_bStretchToFit = TRUE;
        image.m_bCenter = TRUE;
        image.m_bMaintainAspect = TRUE;
        image.m_bContextMenu = FALSE;
        image.m_bForwardMouse = TRUE;
        image.m_bReaderMode = TRUE;
        image.m_bAnimateGif = FALSE;
        // Created hidden and with no size; DrawItem gives it its place and shows it.
        if (!image.Create(WS_CHILD, CRect(0, 0, 0, 0), this, 0xFFFF)) {
            m_noPicture.push_back(strFile);
            return nullptr;
        }
        if (!image.SetImageFile(strFile.GetString())) {
            m_noPicture.push_back(strFile);
            return nullptr;
        }
        // The picture of the first item realizes its palette in front.
        image.m_nPaletteMode = nKey != 0 ? 1 : 0;
        return pWindow;
    });
}

CTemplatePreviewList::~CTemplatePreviewList()
{
    m_cache.Clear();
}

BOOL CTemplatePreviewList::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    // WS_CLIPCHILDREN keeps the background fill of OnPaint off the thumbnail windows.
    if (!CWnd::Create(nullptr, "", dwStyle | WS_CLIPCHILDREN | WS_VSCROLL, rect, pParent, nID))
        return FALSE;
    // The rows scroll with a bar of their own along the right edge.
    CRect client;
    GetClientRect(&client);
    const int nBar = ::GetSystemMetrics(SM_CXVSCROLL);
    // The bar starts hidden; UpdateScrollRange decides whether it shows.
    m_scrollBar.Create(WS_CHILD | SBS_VERT, CRect(client.right - nBar, 0, client.right, client.bottom), this, 0xFFFE);
    UpdateScrollRange();
    return TRUE;
}

CRect CTemplatePreviewList::ItemArea() const
{
    CRect rc;
    if (GetSafeHwnd())
        GetClientRect(&rc);
    // The style bit is read, not IsWindowVisible, which is also false while a parent is hidden:
    // the columns come out right before the dialog appears.
    if (m_scrollBar.GetSafeHwnd() && (m_scrollBar.GetStyle() & WS_VISIBLE))
        rc.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    return rc;
}

int CTemplatePreviewList::AddItem(const CString& strThumbnail, const CString& strName, int nImage)
{
    // Each file is listed once. Items with files A, B, A give the list A, B and the indices 0, 1,
    // 0.
    auto it = std::find(m_thumbnails.begin(), m_thumbnails.end(), strThumbnail);
    if (it == m_thumbnails.end())
        it = m_thumbnails.insert(m_thumbnails.end(), strThumbnail);
    m_items.push_back(Item{strName, nImage, static_cast<int>(it - m_thumbnails.begin())});
    UpdateScrollRange();
    if (GetSafeHwnd())
        Invalidate();
    return GetItemCount() - 1;
}

// Removes the item and, when no other item uses it, its thumbnail file. Item indices move down,
// and the cached windows are asked for by index, so the cache is emptied as well.
BOOL CTemplatePreviewList::DeleteItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    const int nThumbnail = m_items[static_cast<size_t>(nIndex)].nThumbnail;
    const bool bShared = std::count_if(m_items.begin(), m_items.end(), [&](const Item& item) {
                             return item.nThumbnail == nThumbnail;
                         }) > 1;
    if (!bShared) {
        m_thumbnails.erase(m_thumbnails.begin() + nThumbnail);
        // Closes the gap in the indices: with files A, B, C, removing B turns an index of 2 into
        // 1.
        for (Item& item : m_items)
            if (item.nThumbnail > nThumbnail)
                --item.nThumbnail;
    }
    // Every thumbnail window is made again at the next paint.
    m_cache.Clear();
    m_items.erase(m_items.begin() + nIndex);
    // The selection stays on the same item, whose index drops by one when it stood after the
    // deleted one.
    if (m_nSelected == nIndex)
        m_nSelected = -1;
    else if (m_nSelected > nIndex)
        --m_nSelected;
    UpdateScrollRange();
    if (GetSafeHwnd())
        Invalidate();
    return TRUE;
}

BOOL CTemplatePreviewList::DeleteAllItems()
{
    while (!m_items.empty())
        DeleteItem(0);
    // Without a window UpdateScrollRange returns early and leaves the old position, so it is reset
    // here.
    m_nScroll = 0;
    return TRUE;
}

CString CTemplatePreviewList::GetItemName(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetItemCount() ? m_items[static_cast<size_t>(nIndex)].strName : CString();
}

void CTemplatePreviewList::SetPictureSize(int nWidth, int nHeight, int nAcross, int nDown)
{
    m_nPictureWidth = nWidth;
    m_nPictureHeight = nHeight;
    m_nExtraAcross = nAcross;
    m_nExtraDown = nDown;
    UpdateScrollRange();
    if (GetSafeHwnd())
        Invalidate();
}

void CTemplatePreviewList::SetSelectedItem(int nIndex)
{
    // An index out of range clears the selection; a click beside the items relies on this, as
    // HitTest then gives -1.
    m_nSelected = nIndex >= 0 && nIndex < GetItemCount() ? nIndex : -1;
    if (GetSafeHwnd())
        Invalidate();
}

int CTemplatePreviewList::GetItemImage(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetItemCount() ? m_items[static_cast<size_t>(nIndex)].nImage : -1;
}

void CTemplatePreviewList::SetClickCommand(UINT nID)
{
    m_nClickCommand = nID;
    // A flag marks the command as set, so that any number, 0 included, can be one.
    m_bClickCommand = TRUE;
}

void CTemplatePreviewList::SetDoubleClickCommand(UINT nID)
{
    m_nDoubleClickCommand = nID;
    m_bDoubleClickCommand = TRUE;
}

int CTemplatePreviewList::Columns() const
{
    // At least one column, since callers divide by the result. A width of 250 with cells of 100
    // gives 2.
    return std::max(1, ItemArea().Width() / std::max(1, CellWidth()));
}

// Gives the cell in client coordinates, with the scroll position taken off. With 3 columns, cells
// of 100 by 120 and a scroll of 50, item 7 is in column 1 of row 2, at x 100 and y 190.
CRect CTemplatePreviewList::GetItemRect(int nIndex) const
{
    const int nColumns = Columns();
    const int x = (nIndex % nColumns) * CellWidth();
    const int y = (nIndex / nColumns) * CellHeight() - m_nScroll;
    return CRect(x, y, x + CellWidth(), y + CellHeight());
}

int CTemplatePreviewList::HitTest(CPoint point) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (GetItemRect(i).PtInRect(point))
            return i;
    return -1;
}

void CTemplatePreviewList::UpdateScrollRange()
{
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    const int nBar = ::GetSystemMetrics(SM_CXVSCROLL);
    // Gives the height that does not fit at a given width, with a started row counted whole. At
    // 300 by 300 with cells of 100 by 150, 7 items take 3 rows and overflow by 150.
    auto overflow = [&](int nWidth) {
        const int nColumns = std::max(1, nWidth / std::max(1, CellWidth()));
        const int nRows = (GetItemCount() + nColumns - 1) / nColumns;
        return std::max(0, nRows * CellHeight() - rc.Height());
    };
    // The bar is shown when the rows do not fit beside it.
    const BOOL bBar = overflow(rc.Width()) > 0;
    // The bar may cost a column, so the range is worked out again beside it. In the same example a
    // bar of 17 leaves 2 columns and 4 rows, and the range becomes 300.
    const int nMax = overflow(bBar ? rc.Width() - nBar : rc.Width());
    SetScrollRange(SB_VERT, 0, nMax, FALSE);
    // A size message can arrive before Create has made the bar.
    if (m_scrollBar.GetSafeHwnd()) {
        m_scrollBar.MoveWindow(rc.right - nBar, 0, nBar, rc.Height());
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        // A Windows scroll bar stops at its maximum less the page plus one: a range of 300 in a
        // height of 300 needs 599, as 599 - 300 + 1 = 300.
        si.nMax = nMax + rc.Height() - 1;
        si.nPage = static_cast<UINT>(std::max<LONG>(rc.Height(), 1));
        si.nPos = std::min(m_nScroll, nMax);
        m_scrollBar.SetScrollInfo(&si);
        m_scrollBar.ShowWindow(bBar ? SW_SHOW : SW_HIDE);
    }
    // Comes after the new range is set, because ScrollTo reads it back to clamp the position.
    ScrollTo(std::min(m_nScroll, nMax));
}

// Clamps the position and keeps both bars in step with it. The thumbnail windows are not moved
// here; the repaint does that.
void CTemplatePreviewList::ScrollTo(int nPos)
{
    int nMin = 0, nMax = 0;
    GetScrollRange(SB_VERT, &nMin, &nMax);
    nPos = std::clamp(nPos, 0, std::max(nMax, 0));
    if (nPos == m_nScroll)
        return;
    m_nScroll = nPos;
    SetScrollPos(SB_VERT, nPos);
    if (m_scrollBar.GetSafeHwnd())
        m_scrollBar.SetScrollPos(nPos);
    Invalidate();
}

void CTemplatePreviewList::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    UpdateScrollRange();
}

void CTemplatePreviewList::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    switch (nSBCode) {
    // A line is a quarter of a row and a page is one row; ScrollTo stops at the ends.
    case SB_LINEUP: ScrollTo(m_nScroll - CellHeight() / 4); break;
    case SB_LINEDOWN: ScrollTo(m_nScroll + CellHeight() / 4); break;
    case SB_PAGEUP: ScrollTo(m_nScroll - CellHeight()); break;
    case SB_PAGEDOWN: ScrollTo(m_nScroll + CellHeight()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(static_cast<int>(nPos)); break;
    default: CWnd::OnVScroll(nSBCode, nPos, pScrollBar); break;
    }
}

BOOL CTemplatePreviewList::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // A notch of the wheel (120) moves the rows by one row.
    constexpr int kNotch = 120;
    // Partial notches add up: three turns of 40 move one row at the third. Division rounds toward
    // zero, so -180 moves one row down and keeps -60. A positive delta scrolls up.
    m_nWheel += zDelta;
    const int nRows = m_nWheel / kNotch;
    m_nWheel -= nRows * kNotch;
    if (nRows != 0)
        ScrollTo(m_nScroll - nRows * CellHeight());
    (void)nFlags;
    (void)pt;
    return TRUE;
}

UINT CTemplatePreviewList::OnGetDlgCode()
{
    // The arrows move the selection in the list, not to the next control.
    return DLGC_WANTARROWS;
}

// Moves the selection by key without posting the click command. With nothing selected, the arrow
// and page keys choose the first item.
void CTemplatePreviewList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const int nCount = GetItemCount();
    if (nCount == 0) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    const int nColumns = Columns();
    // The rows that show whole in the list, at least one.
    const int nPageRows = std::max(1, ItemArea().Height() / std::max(1, CellHeight()));
    const int nLast = nCount - 1;
    const int nFrom = m_nSelected;
    int nTo = nFrom;
    switch (nChar) {
    case VK_HOME: nTo = 0; break;
    case VK_END: nTo = nLast; break;
    case VK_LEFT: nTo = nFrom < 0 ? 0 : std::max(0, nFrom - 1); break;
    case VK_RIGHT: nTo = nFrom < 0 ? 0 : std::min(nLast, nFrom + 1); break;
    case VK_UP:
        // In the first row the selection stays where it is.
        nTo = nFrom < 0 ? 0 : nFrom - nColumns >= 0 ? nFrom - nColumns : nFrom;
        break;
    case VK_DOWN:
        // Into the next row, to its last item where the row is shorter.
        if (nFrom < 0)
            nTo = 0;
        else if (nFrom / nColumns < nLast / nColumns)
            nTo = std::min(nLast, nFrom + nColumns);
        break;
    case VK_PRIOR:
        // Stops at the top of the same column: with 3 columns and 2 page rows, item 4 goes to
        // max(1, -2) = 1.
        nTo = nFrom < 0 ? 0 : std::max(nFrom % nColumns, nFrom - nPageRows * nColumns);
        break;
    case VK_NEXT:
        // From the last row nothing moves. With 3 columns, 2 page rows and 8 items, item 5 goes to
        // min(7, 11) = 7.
        if (nFrom < 0)
            nTo = 0;
        else if (nFrom / nColumns < nLast / nColumns)
            nTo = std::min(nLast, nFrom + nPageRows * nColumns);
        break;
    default: CWnd::OnKeyDown(nChar, nRepCnt, nFlags); return;
    }
    if (nTo != nFrom)
        SetSelectedItem(nTo);
    // Called even when the selection did not move, so that a key brings back a selected item that
    // was scrolled out of view.
    EnsureVisible(nTo);
}

void CTemplatePreviewList::EnsureVisible(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return;
    // Measured from the top of all rows, not of the view. An item above the view is aligned at the
    // top, one below it at the bottom: with cells of 150 in a height of 300, row 3 scrolls to 600
    // - 300 = 300.
    const int nTop = nIndex / Columns() * CellHeight();
    const int nHeight = ItemArea().Height();
    if (nTop < m_nScroll)
        ScrollTo(nTop);
    else if (nTop + CellHeight() > m_nScroll + nHeight)
        ScrollTo(nTop + CellHeight() - nHeight);
}

void CTemplatePreviewList::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // The selected item shows the focus.
    Invalidate(FALSE);
}

void CTemplatePreviewList::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

namespace {
// Posted to the list by a paint that found thumbnails to make.
constexpr UINT WM_MAKE_THUMBNAILS = WM_APP + 0x1A1;
} // namespace

void CTemplatePreviewList::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    dc.FillSolidRect(&rcClient, ::GetSysColor(COLOR_WINDOW));
    BOOL bMissing = FALSE;
    for (int i = 0; i < GetItemCount(); ++i) {
        const CRect rc = GetItemRect(i);
        // A thumbnail is a window of its own and would stay at its old place if it were not hidden
        // here.
        if (rc.bottom <= rcClient.top || rc.top >= rcClient.bottom) {
            m_cache.Hide(i);
            continue;
        }
        bMissing = bMissing || NeedsThumbnail(i);
        DrawItem(&dc, i, rc);
    }
    // Making a picture can open a message box, so it is put off until the paint is over. One
    // request is pending at a time, and the flag is set only if the post succeeded, so a later
    // paint can try again.
    if (bMissing && !m_bThumbnailsPosted && PostMessage(WM_MAKE_THUMBNAILS, 0, 0))
        m_bThumbnailsPosted = TRUE;
}

LRESULT CTemplatePreviewList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MAKE_THUMBNAILS) {
        // Cleared before the work, so that a paint during it can post another request.
        m_bThumbnailsPosted = FALSE;
        MakeThumbnails();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CTemplatePreviewList::NeedsThumbnail(int nIndex) const
{
    const CString& strFile = m_thumbnails[static_cast<size_t>(m_items[static_cast<size_t>(nIndex)].nThumbnail)];
    // A file known to give no picture needs nothing, otherwise every paint would ask for it again.
    if (std::find(m_noPicture.begin(), m_noPicture.end(), strFile) != m_noPicture.end())
        return FALSE;
    return m_cache.Peek(strFile, nIndex) == nullptr;
}

void CTemplatePreviewList::MakeThumbnails()
{
    if (!GetSafeHwnd())
        return;
    const CRect rcClient = ItemArea();
    BOOL bMade = FALSE;
    for (int i = 0; i < GetItemCount(); ++i) {
        const CRect rc = GetItemRect(i);
        if (rc.bottom <= rcClient.top || rc.top >= rcClient.bottom || !NeedsThumbnail(i))
            continue;
        // A message about a damaged file may run a modal loop, in which
        // the list can change: the next paint takes up what is left.
        const size_t nItems = m_items.size();
        // Get stands before the "or", so it runs for each item even after one was made.
        bMade = m_cache.Get(m_thumbnails[static_cast<size_t>(m_items[static_cast<size_t>(i)].nThumbnail)], i) != nullptr || bMade;
        if (!GetSafeHwnd() || m_items.size() != nItems)
            break;
    }
    // The new windows are still hidden; this paint places and shows them.
    if (bMade && GetSafeHwnd())
        Invalidate(FALSE);
}

void CTemplatePreviewList::DrawItem(CDC* pDC, int nIndex, const CRect& rcItem)
{
    const Item& item = m_items[static_cast<size_t>(nIndex)];
    const BOOL bSelected = nIndex == m_nSelected;
    CRect rc = rcItem;
    rc.DeflateRect(2, 2);
    pDC->FillSolidRect(&rc, ::GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const int nLeft = rc.left + (rc.Width() - m_nPictureWidth) / 2;
    const CRect rcPicture(nLeft, rc.top + 2, nLeft + m_nPictureWidth, rc.top + 2 + m_nPictureHeight);
    if (CPreviewWindow* pWindow = m_cache.Peek(m_thumbnails[static_cast<size_t>(item.nThumbnail)], nIndex)) {
        // The cast holds because the maker creates no other kind of window.
        CImage& image = static_cast<CThumbnailWindow*>(pWindow)->image;
        CRect rcNow;
        image.GetWindowRect(&rcNow);
        ScreenToClient(&rcNow);
        // A window already in place is left alone, so that repainting the list does not make each
        // picture repaint too.
        if (rcNow != rcPicture || !image.IsWindowVisible()) {
            image.MoveWindow(&rcPicture, TRUE);
            image.ShowWindow(SW_SHOW);
            image.CWnd::Invalidate(FALSE);
        }
    }
    CRect rcLabel(rcPicture.left, rcPicture.bottom + 2, rcPicture.right, rcPicture.bottom + 2 + kLabelHeight);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // DT_NOPREFIX shows an ampersand in a name as it is, and a name too long for the picture's
    // width ends in dots.
    pDC->DrawText(item.strName, &rcLabel, DT_CENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS);
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    if (bSelected && GetFocus() == this)
        pDC->DrawFocusRect(&rc);
}

void CTemplatePreviewList::SendCommand(UINT nID, BOOL bSet)
{
    if (bSet)
        if (CWnd* pParent = GetParent())
            pParent->PostMessage(WM_COMMAND, nID, 0);
}

void CTemplatePreviewList::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    // A press beside the items clears the selection and sends no command.
    SetSelectedItem(HitTest(point));
    if (m_nSelected >= 0)
        SendCommand(m_nClickCommand, m_bClickCommand);
    CWnd::OnLButtonDown(nFlags, point);
}

void CTemplatePreviewList::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    const int nHit = HitTest(point);
    // The first press of the pair has already gone through OnLButtonDown, so the click command, if
    // set, is posted before this one.
    if (nHit >= 0) {
        SetSelectedItem(nHit);
        SendCommand(m_nDoubleClickCommand, m_bDoubleClickCommand);
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}
