// CAppPropertySheet: the program's property sheet, painted with the full
// nine-piece skin, whose tab control is taken over by a CAppTabCtrl.
#pragma once

#include "foundation/ui/AppTabCtrl.h"
#include "foundation/ui/SkinFrame.h"
#include "platform/ui/PropertySheet.h"

class CBitmap;
class CPalette;

class CAppPropertySheet : public CPropertySheet {
public:
    explicit CAppPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CAppPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CAppPropertySheet() override;

    BOOL OnInitDialog() override;

    BOOL SetSkinBitmaps(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight,
                        CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft,
                        CBitmap* pMiddlePalette, CBitmap* pMiddle, CPalette* pPalette);
    CAppTabCtrl& GetAppTabCtrl() { return m_tabCtrl; }
    CPalette* GetSkinPalette() const { return m_skin.GetPalette(); }

    BOOL OnEraseBkgnd(CDC* pDC) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    BOOL OnQueryNewPalette() override;

    // The frame paints with the dialogs' middle tile; the pages' tile is
    // kept beside it.
    CSkinFrame m_skin;
    CBitmap* m_pSkinMiddle = nullptr;
    CAppTabCtrl m_tabCtrl;
};
