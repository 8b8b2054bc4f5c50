// CAppTabCtrl: an owner-drawn tab control with the skin tile behind each
// tab and text colours of its own. It serves the program's property sheet,
// and dialogs use it as a page switcher: each page is a hidden child window
// of the tab control, in tab order, and the control shows the child of the
// selected tab.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/ui/TabCtrl.h"

class CBitmap;
class CDC;
class CPalette;

class CAppTabCtrl : public CTabCtrl {
public:
    CAppTabCtrl();
    ~CAppTabCtrl() override;

    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // Inserts the item unchanged; derived controls may change it.
    virtual LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
    using CTabCtrl::InsertItem;

    BOOL SetSkinBitmaps(CBitmap* pTabTile, CBitmap* pBackgroundTile, CPalette* pPalette);
    // Text of at most 79 characters; nIndex -1 appends.
    LONG AddTab(LPCTSTR lpszText, int nIndex = -1, LPARAM lParam = 0, int nImage = -1, UINT nExtraMask = 0);
    void SetTabColors(COLORREF crSelected, COLORREF crNormal);
    void SetTabFonts(CFont* pSelectedFont, CFont* pNormalFont);
    void SetTabFontStyles(LONG nSelectedWeight, BYTE bSelectedItalic, BYTE bSelectedUnderline, LONG nNormalWeight,
                          BYTE bNormalItalic, BYTE bNormalUnderline);

    COLORREF GetSelectedColor() const { return m_crSelected; }
    COLORREF GetNormalColor() const { return m_crNormal; }
    CFont& GetSelectedFont() { return m_fontSelected; }
    CFont& GetNormalFont() { return m_fontNormal; }
    CPalette* GetSkinPalette() const { return m_pPalette; }

    BOOL OnEraseBkgnd(CDC* pDC) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnReflectedDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The owner-draw style and the skin, for a created or attached control.
    void SetUpOwnerDraw();
    // The child at position nIndex (0 first), or NULL.
    CWnd* GetPageWindow(int nIndex) const;

    CBitmap* m_pTabTile = nullptr;
    CBitmap* m_pBackgroundTile = nullptr;
    CPalette* m_pPalette = nullptr;
    COLORREF m_crSelected = RGB(255, 255, 200);
    COLORREF m_crNormal = RGB(255, 255, 255);
    CFont m_fontSelected;
    CFont m_fontNormal;
};
