// CFadeWindow: a child window that shows a bitmap resource at its own size
// from the client area's top-left corner.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CFadeWindow : public CWnd {
public:
    explicit CFadeWindow(UINT nBitmapId);
    ~CFadeWindow() override;

    // Loads the bitmap; tells the user when the resource is missing.
    void LoadBitmap(UINT nBitmapId);
    int GetBitmapWidth() const;
    int GetBitmapHeight() const;
    CBitmap* GetBitmap() const { return m_pBitmap.get(); }

protected:
    void OnPaint() override;

    std::unique_ptr<CBitmap> m_pBitmap;
};
