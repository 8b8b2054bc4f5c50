// The preview list of the template manager: one item per page template, its
// thumbnail picture (a live picture window from the preview window cache)
// with its name under it, laid out in rows that scroll up and down. Only
// items in view get a thumbnail window shown.
#pragma once

#include "exchange/PreviewWindowCache.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/Wnd.h"

#include <vector>

class CDC;

class CTemplatePreviewList : public CWnd {
public:
    CTemplatePreviewList();
    ~CTemplatePreviewList() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    // Appends an item; its index.
    int AddItem(const CString& strThumbnail, const CString& strName, int nImage);
    BOOL DeleteItem(int nIndex);
    BOOL DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    CString GetItemName(int nIndex) const;
    void SetPictureSize(int nWidth, int nHeight, int nAcross, int nDown);
    int GetSelectedItem() const { return m_nSelected; }
    void SetSelectedItem(int nIndex);
    // The item's image number (its template's index in the group), or -1.
    int GetItemImage(int nIndex) const;
    // The thumbnail files, one entry per distinct file.
    const std::vector<CString>& GetThumbnailFiles() const { return m_thumbnails; }
    // The item's cell in client coordinates (scrolling applied).
    CRect GetItemRect(int nIndex) const;
    int HitTest(CPoint point) const;

    // Commands sent to the parent on a click and a double click on an item.
    void SetClickCommand(UINT nID);
    void SetDoubleClickCommand(UINT nID);
    void OnPaletteChanged() { m_cache.OnPalette(); }

    CPreviewWindowCache& Cache() { return m_cache; }
    // The bar along the right edge that scrolls the rows (shown while they
    // do not all fit).
    CScrollBar& ScrollBar() { return m_scrollBar; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override { return TRUE; }
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // The arrows, Home, End, Page Up and Page Down move the selection, and
    // the list scrolls to show it.
    UINT OnGetDlgCode() override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Item {
        CString strName;
        int nImage = 0;
        int nThumbnail = 0; // position in m_thumbnails
    };
    void DrawItem(CDC* pDC, int nIndex, const CRect& rcItem);
    // Makes the thumbnail windows of the items in view that have none yet.
    // Reading a file can end in a message to the author, so this runs after
    // a paint, never inside one.
    void MakeThumbnails();
    BOOL NeedsThumbnail(int nIndex) const;
    int Columns() const;
    int CellWidth() const { return m_nPictureWidth + m_nExtraAcross; }
    int CellHeight() const { return m_nPictureHeight + kLabelHeight + m_nExtraDown; }
    void UpdateScrollRange();
    // The client area the items are laid out in (without the scroll bar).
    CRect ItemArea() const;
    void ScrollTo(int nPos);
    // Scrolls the rows so that the item shows whole (as far as it fits).
    void EnsureVisible(int nIndex);
    void SendCommand(UINT nID, BOOL bSet);

    static constexpr int kLabelHeight = 16;
    CPreviewWindowCache m_cache;
    CScrollBar m_scrollBar;
    std::vector<CString> m_thumbnails;
    // Thumbnail files that hold no picture: their items show the name only,
    // and they are not tried again.
    std::vector<CString> m_noPicture;
    std::vector<Item> m_items;
    int m_nPictureWidth = 64;
    int m_nPictureHeight = 64;
    int m_nExtraAcross = 26;
    int m_nExtraDown = 26;
    int m_nSelected = -1;
    int m_nScroll = 0;
    // Wheel turns short of a notch, kept for the next ones.
    int m_nWheel = 0;
    // A paint found items in view without their thumbnail windows.
    BOOL m_bThumbnailsPosted = FALSE;
    UINT m_nClickCommand = 0;
    UINT m_nDoubleClickCommand = 0;
    BOOL m_bClickCommand = FALSE;
    BOOL m_bDoubleClickCommand = FALSE;
};
