// CStreamingMediaDlg: "Streaming Media Properties": the clip of a streaming
// media element (a file in the course, or a clip on a media server), the
// player controls to show, and a Delete button.
#pragma once

#include "platform/ui/Dialog.h"

class CStreamingMediaDlg : public CDialog {
public:
    explicit CStreamingMediaDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enables the server edit or the file edit by the check box.
    void ApplyServerCheck();
    void OnBrowse();
    void OnDelete();

    CString m_strFileName;
    CString m_strServer;
    BOOL m_bUseServer = FALSE;
    int m_nControls = 1;
    BOOL m_bDeleteRequested = FALSE;
};
