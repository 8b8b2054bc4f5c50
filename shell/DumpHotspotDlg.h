// CDumpHotspotDlg: lists the points of every hot-spot region of an image,
// one line a region in index order: "<id>: (x, y), (x, y), ...". The
// caller sets the regions (borrowed; none shows an empty list) and runs it.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

class CHotspotArray;

class CDumpHotspotDlg : public CAppDialog {
public:
    explicit CDumpHotspotDlg(CWnd* pParent = nullptr);
    ~CDumpHotspotDlg() override;

    CListBox m_list;
    CHotspotArray* m_pRegions = nullptr;

    // The line the dialog shows for region nIndex.
    static CString RegionLine(const CHotspotArray& regions, int nIndex);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
