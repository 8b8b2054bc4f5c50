// CChunkListDlg: a developer dialog that lists the variables of one tagged
// record, a row per variable (id, name, version, value) under the column
// heads of its template.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"
#include "store/DataChunk.h"

class CStringArray;

class CChunkListDlg : public CAppDialog {
public:
    explicit CChunkListDlg(CWnd* pParent = nullptr);
    ~CChunkListDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The rows, tab-separated, in the record's own order.
    static void FormatRows(CDataChunk& record, CStringArray& rows);

    CButton m_checkModified;
    CListBox m_list;
    // The copy to list; the caller assigns the record before DoModal.
    CDataChunk m_record;
};
