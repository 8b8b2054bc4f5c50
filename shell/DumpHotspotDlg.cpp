/*
 * Turns the region array into list box text: OnInitDialog walks the regions by index, and the
 * static RegionLine builds each row without needing a window.
 */
#include "shell/DumpHotspotDlg.h"

#include "images/HotspotArray.h"
#include "images/PointArray.h"
#include "platform/ui/DataExchange.h"
#include "resources/ids/DumpHotspotDlg.h"

CDumpHotspotDlg::CDumpHotspotDlg(CWnd* pParent) : CAppDialog(IDD_DUMP_HOTSPOT, pParent) {}

CDumpHotspotDlg::~CDumpHotspotDlg() = default;

void CDumpHotspotDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DUMP_HOTSPOT_LIST, m_list);
}

CString CDumpHotspotDlg::RegionLine(const CHotspotArray& regions, int nIndex)
{
    const CPointArray* pRegion = regions.GetAt(nIndex);
    CString line;
    // A slot without a region gives an empty string, so it still gets a row and row numbers keep
    // matching region indexes.
    if (!pRegion)
        return line;
    line.Format("%u: ", static_cast<unsigned>(pRegion->m_nId));
    for (int i = 0; i < pRegion->GetSize(); ++i) {
        const CPoint pt = pRegion->GetAt(i);
        CString point;
        // For region 7 with points (3, 4) and (5, 6) the line grows to "7: (3, 4), (5, 6)";
        // without points it stays "7: ".
        point.Format("%s(%u, %u)", i > 0 ? ", " : "", static_cast<unsigned>(pt.x), static_cast<unsigned>(pt.y));
        line += point;
    }
    return line;
}

BOOL CDumpHotspotDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    if (m_pRegions) {
        // In index order, at the end of the list whatever its style.
        for (int i = 0; i < m_pRegions->GetSize(); ++i)
            m_list.InsertString(-1, RegionLine(*m_pRegions, i));
    }
    return TRUE;
}
