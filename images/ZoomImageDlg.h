// CZoomImageDlg: shows one picture as large as the screen allows, in
// proportion and centred; a click anywhere closes it.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "images/Image.h"

class CZoomImageDlg : public CAppDialog {
public:
    explicit CZoomImageDlg(CWnd* pParent = nullptr);
    ~CZoomImageDlg() override;

    BOOL OnInitDialog() override;

    CImage m_image;
    char m_szFileName[256] = {};

protected:
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    // The window manager maximises the dialog after it is shown: the
    // picture follows the client area whenever it changes.
    void OnSize(UINT nType, int cx, int cy) override;
};
