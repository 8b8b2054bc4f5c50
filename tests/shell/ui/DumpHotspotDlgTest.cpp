// The Dump Hotspot dialog: one line a region, in index order, with the
// region's id and its points.
#include "images/HotspotArray.h"
#include "images/PointArray.h"
#include "platform/core/Modal.h"
#include "resources/ids/DumpHotspotDlg.h"
#include "shell/DumpHotspotDlg.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the dialog and returns the lines its list showed.
std::vector<std::string> Shown(CDumpHotspotDlg& dlg)
{
    std::vector<std::string> lines;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_DUMP_HOTSPOT)
            return std::nullopt;
        auto* d = static_cast<CDumpHotspotDlg*>(step.window);
        for (int i = 0; i < d->m_list.GetCount(); ++i) {
            CString line;
            d->m_list.GetText(i, line);
            lines.emplace_back(line.GetString());
        }
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return lines;
}

TEST(DumpHotspotDlg, WithoutRegionsTheListIsEmpty)
{
    CDumpHotspotDlg dlg;
    EXPECT_TRUE(Shown(dlg).empty());
    CHotspotArray none;
    dlg.m_pRegions = &none;
    EXPECT_TRUE(Shown(dlg).empty());
}

TEST(DumpHotspotDlg, EachRegionIsOneLineInIndexOrderNeverSorted)
{
    CHotspotArray regions;
    CPointArray triangle, empty, square;
    triangle.Add(10, 20);
    triangle.Add(30, 40);
    triangle.Add(5, 60);
    square.Add(0, 0);
    square.Add(100, 0);
    square.Add(100, 100);
    square.Add(0, 100);
    for (CPointArray* region : {&triangle, &empty, &square})
        regions.Add(*region);
    // A region whose id sorts before the others stays where it stands.
    regions.GetAt(2)->m_nId = 0;
    regions.GetAt(0)->m_nId = 7;

    CDumpHotspotDlg dlg;
    dlg.m_pRegions = &regions;
    EXPECT_EQ(Shown(dlg), (std::vector<std::string>{"7: (10, 20), (30, 40), (5, 60)", "1: ",
                                                    "0: (0, 0), (100, 0), (100, 100), (0, 100)"}));
}

} // namespace
