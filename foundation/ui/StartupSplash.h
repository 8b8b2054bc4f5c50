// The splash picture shown in a borderless window over the main frame while
// the program starts. It closes itself after three seconds or at the first
// key or mouse button press anywhere in the program; at most one exists.
#pragma once

#include "platform/core/Rect.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/Wnd.h"

class CStartupSplash : public CWnd {
public:
    // The splash picture and the one-shot timer that closes the window.
    static constexpr UINT BITMAP_ID = 108;
    static constexpr UINT_PTR TIMER_ID = 1;
    static constexpr UINT TIMER_ELAPSE = 3000;

    CStartupSplash() = default;
    ~CStartupSplash() override;

    // Decided once at start-up.
    static void EnableSplash(BOOL bEnable = TRUE);
    static BOOL IsSplashEnabled();
    // Creates the splash over pParentWnd when it is enabled and none exists.
    static void ShowSplash(CWnd* pParentWnd);
    // TRUE when the message closed the splash; the caller then drops it.
    static BOOL FilterAppMessage(const MSG* pMsg);
    // The window while it exists, else NULL.
    static CStartupSplash* GetCurrentSplash();

    BOOL CreateSplash(CWnd* pParentWnd);
    void HideSplash();

    const CRect& GetPictureBounds() const { return m_rectPicture; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void PostNcDestroy() override;

private:
    CBitmap m_bitmap;
    CRect m_rectPicture;
};
