// The program's push button. Its caption can come from the profile section
// "ButtonText" and the user edits it with a right click. With the owner-draw
// style it draws itself: an image in three variants (normal, gray,
// disabled), the caption, a focus mark and one of three looks (normal, flat
// with hover highlighting, transparent over the parent). The window text is
// the caption, optionally followed by a newline and a tool tip.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ToolTipCtrl.h"

class COXBitmapButton : public CButton {
public:
    // dwData of the WM_COPYDATA a resized button sends to the main window's
    // descendants.
    static constexpr ULONG_PTR COPYDATA_BUTTON_RESIZED = 1;
    static constexpr UINT WM_CHECK_HOVER = 0x80D5;
    static constexpr DWORD BS_VCENTER_ = 0x00000C00u;

    COXBitmapButton();
    ~COXBitmapButton() override;

    BOOL LoadFromBitmap(UINT nIDBitmap, BOOL bResize = TRUE, COLORREF crMask = static_cast<COLORREF>(-1));
    BOOL LoadFromIcon(UINT nIDIcon, BOOL bResize = TRUE);
    BOOL SetIconAndCaption(UINT nIDIcon);
    void ReadProfileCaption();

    CString GetCaption() const;
    void SetCaption(const CString& strCaption);
    CString GetTipText() const;
    void SetTipText(const CString& strTip);
    BOOL IsCaptionFromProfile() const { return m_bCaptionFromProfile; }
    // Field n (from 0) of a newline-separated text; empty when missing.
    static CString GetTextField(const CString& strText, int nField);

    BOOL EnableTips(BOOL bEnable = TRUE);
    BOOL HasTips() const { return m_tips.GetSafeHwnd() != nullptr; }

    BOOL SetFlatLook(BOOL bFlat = TRUE);
    BOOL IsFlatLook() const { return m_bFlatLook; }
    BOOL SetFramedWhenFlat(BOOL bFramed = TRUE);
    BOOL IsFramedWhenFlat() const { return m_bFramedWhenFlat; }
    void SetTransparentLook(BOOL bTransparent = TRUE);
    BOOL IsTransparentLook() const { return m_bTransparentLook; }
    void SetHorzAlignment(DWORD dwAlign);
    DWORD GetHorzAlignment() const { return GetStyle() & 0x300; }
    void SetVertAlignment(DWORD dwAlign);
    DWORD GetVertAlignment() const { return GetStyle() & 0xC00; }

    BOOL SetNormalCursor(UINT nID);
    BOOL SetDisabledCursor(UINT nID);

    void SetOwnEnableMode(BOOL bOwn = TRUE);
    BOOL IsOwnEnableMode() const { return m_bOwnEnableMode; }
    BOOL IsButtonEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);

    CFont* GetCaptionFont();
    void SetCaptionFont(CFont* pFont);

    virtual void FitToContent();
    virtual CSize ComputeFitSize();
    // The framework's SetWindowPos; without an insert-after window the main
    // window's descendants then hear of the new size.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);

    // The image and caption rectangles inside rcButton for an item state.
    void CalcLayout(CDC* pDC, const CRect& rcButton, UINT nState, CRect& rcImage, CRect& rcText);
    CImageList& GetImages() { return m_images; }
    // The image a state paints (-1 without images).
    int GetImageIndex(UINT nState) const;
    // The palette of the loaded image's colour table; NULL above 8 bits per
    // pixel or without an image.
    CPalette* GetPalette() { return m_palette.GetSafeHandle() ? &m_palette : nullptr; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;

    virtual void PaintFace(CDC* pDC, UINT nState, const CRect& rcButton);
    virtual void PaintImage(CDC* pDC, UINT nState, const CRect& rcImage);
    virtual void PaintCaption(CDC* pDC, UINT nState, const CString& strCaption, const CRect& rcText);
    virtual void PaintFocus(CDC* pDC, UINT nState, const CRect& rcButton, const CRect& rcImage);

    // Selects the palette (as a background palette) and realises it for a
    // drawing; RevertPalette puts the previous one back.
    CPalette* ApplyPalette(CDC* pDC);
    void RevertPalette(CDC* pDC, CPalette* pOld);

private:
    // The disabled image after the normal and gray ones, then the size.
    void FinishImages(BOOL bResize);
    // A look only an owner-drawn button has; FALSE on other buttons.
    BOOL SetOwnerDrawnLook(BOOL& bLook, BOOL bValue);
    void SetAlignmentBits(DWORD dwMask, DWORD dwAlign);
    // Makes the caption font a copy of pFont; FALSE when it already is.
    BOOL CopyCaptionFont(CFont* pFont);
    UINT RealizeOwnPalette();
    CSize CaptionExtent(CDC* pDC, const CString& strCaption);
    void TrackHover(CPoint ptScreen);
    void CheckHover();
    void UpdateTool();

    CImageList m_images;
    CPalette m_palette;
    CFont m_fontCaption;
    CToolTipCtrl m_tips;
    BOOL m_bFlatLook = FALSE;
    BOOL m_bFramedWhenFlat = TRUE;
    BOOL m_bHot = FALSE;
    BOOL m_bLeftButtonHeld = FALSE;
    BOOL m_bTransparentLook = FALSE;
    UINT m_nNormalCursorId = 0;
    HCURSOR m_hNormalCursor = nullptr;
    UINT m_nDisabledCursorId = 0;
    HCURSOR m_hDisabledCursor = nullptr;
    BOOL m_bCaptionFromProfile = FALSE;
    BOOL m_bOwnEnableMode = FALSE;
    BOOL m_bOwnEnabled = FALSE;
    BOOL m_bHadTabStop = FALSE;
    COLORREF m_crButtonFace;
};
