// CImageViewerDlg: the Image Viewer popup of an action: one picture, kept in
// proportion and centred above the line that names its file.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/core/String.h"
#include "platform/ui/Static.h"

class CImage;
class CPmtStore;

class CImageViewerDlg : public CAppDialog {
public:
    explicit CImageViewerDlg(CWnd* pParent = nullptr);
    ~CImageViewerDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Set before DoModal.
    void SetPath(const CString& strPath) { m_strImagePath = strPath; }
    void SetPageStore(CPmtStore* pStore) { m_pPageStore = pStore; }
    CImage* GetImage() const { return m_pImage; }
    // Shows the picture modally over the main window (the actions' service).
    static BOOL ShowImage(const CString& strPath, CPmtStore* pStore);

protected:
    void OnClose() override;

private:
    void FreeImageWindow();

    CImage* m_pImage = nullptr; // owned
    CStatic m_pathStatic;
    CPmtStore* m_pPageStore = nullptr;
    CString m_strImagePath;
};
