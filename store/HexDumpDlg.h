// CHexDumpDlg: a developer dialog that lists a block of memory as lines of
// 16 bytes in hexadecimal and as characters, each with a CRC-32 of its own,
// and the CRC-32 of the whole block. It only reads the memory.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

class CStringArray;

class CHexDumpDlg : public CAppDialog {
public:
    explicit CHexDumpDlg(CWnd* pParent = nullptr);
    ~CHexDumpDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The dump's lines: one per 16 bytes, then the total CRC line.
    static void FormatLines(const BYTE* pData, UINT nCount, CStringArray& lines);

    // Set by the caller before DoModal.
    const BYTE* m_pData = nullptr;
    UINT m_nCount = 0;
    CString m_strTitle;

    CListBox m_list;
};
