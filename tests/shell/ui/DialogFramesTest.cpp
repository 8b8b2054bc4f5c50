// Dialogs, property sheets and wizards opened as the program opens them,
// each with its own class, after its own layout (a sheet on every one of its
// pages, a dialog that resizes itself at the size it shows): every shown
// control stands inside the frame the skin paints round the window, and
// every text shows whole.
#include "tests/shell/ui/ShellTestSupport.h"

#include "exchange/InternetTransferDlg.h"
#include "images/HotspotDlg.h"
#include "platform/ui/TextFit.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettingsDlg.h"
#include "tests/foundation/ui/SkinFrameCheck.h"
#include "text/FunctionAction.h"
#include "text/SheetFunctBtn.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace shelltest;

struct FrameCase {
    const char* what;
    // Opens the window as the program does, on the running program.
    std::function<void(CMentoraView& view, CWnd& frame)> open;
};

std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.what; }

// Shown controls of one parent that lie partly over each other (one that
// holds the other whole, as a group box or a tab control holds what stands
// in it, is fine).
void OverlapsOf(CWnd& parent, std::vector<std::string>& faults)
{
    std::vector<std::pair<CWnd*, CRect>> shown;
    for (CWnd* p = parent.GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) {
        if (!p->IsWindowVisible())
            continue;
        CRect rc;
        p->GetWindowRect(&rc);
        if (!rc.IsRectEmpty())
            shown.emplace_back(p, rc);
        OverlapsOf(*p, faults);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const CRect& a = shown[i].second;
            const CRect& b = shown[j].second;
            CRect both;
            if (!both.IntersectRect(&a, &b) || both == a || both == b)
                continue;
            CString ta, tb;
            shown[i].first->GetWindowText(ta);
            shown[j].first->GetWindowText(tb);
            faults.push_back("control " + std::to_string(shown[i].first->GetDlgCtrlID()) + " \"" + ta.GetString() +
                             "\" and control " + std::to_string(shown[j].first->GetDlgCtrlID()) + " \"" +
                             tb.GetString() + "\" lie partly over each other");
        }
}

// What is wrong with the window as it shows now: controls on the frame or
// partly over each other, texts cut.
std::vector<std::string> Faults(CWnd& wnd)
{
    std::vector<std::string> faults = skintest::ControlsOnTheFrame(wnd);
    OverlapsOf(wnd, faults);
    for (const CString& cut : platform::CutTexts(wnd.GetSafeHwnd()))
        faults.emplace_back(cut.GetString());
    return faults;
}

class DialogFrames : public SampleCourseRun, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DialogFrames, ControlsStandInsideTheSkinsFrameWithTheirTextsWhole)
{
    Start(TRUE);
    std::vector<std::string> faults;
    int windows = 0;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        auto* wnd = static_cast<CWnd*>(step.window);
        if (!wnd)
            return IDCANCEL;
        ++windows;
        wnd->ShowWindow(SW_SHOW);
        PumpFor(20);
        CString caption;
        wnd->GetWindowText(caption);
        if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd)) {
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                PumpFor(20);
                for (const std::string& f : Faults(*sheet))
                    faults.push_back(std::string(caption.GetString()) + ", page " + std::to_string(i) + ": " + f);
            }
        } else {
            for (const std::string& f : Faults(*wnd))
                faults.push_back(std::string(caption.GetString()) + ": " + f);
        }
        return IDCANCEL;
    };
    GetParam().open(*v, *running->frame());
    script.onDialog = nullptr;
    EXPECT_GE(windows, 1);
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_EQ(all, "");
}

// The action of a new function button on the running program's page.
CFunctionAction ButtonAction(CMentoraView& view)
{
    CFunctionAction action;
    action.m_pView = &view;
    action.m_nFaceWidth = 100;
    action.m_nFaceHeight = 40;
    return action;
}

INSTANTIATE_TEST_SUITE_P(
    ProgramWindows, DialogFrames,
    ::testing::Values(
        FrameCase{"Course Properties, every page",
                  [](CMentoraView&, CWnd& frame) { frame.SendMessage(WM_COMMAND, ID_EDIT_COURSE_PROPERTIES, 0); }},
        FrameCase{"Function Properties, every page",
                  [](CMentoraView& view, CWnd&) {
                      CFunctionAction action = ButtonAction(view);
                      action.EditProperties(FA_LIST_ALL, FALSE, 1, 1, 1, 1, 1, 1, 1, 1);
                  }},
        FrameCase{"Insert Button wizard, every page",
                  [](CMentoraView& view, CWnd&) {
                      CFunctionAction action = ButtonAction(view);
                      action.EditProperties(FA_LIST_ALL, TRUE, 1, 1, 1, 1, 1, 1, 1, 1);
                  }},
        FrameCase{"Internet File Transfer",
                  [](CMentoraView&, CWnd& frame) {
                      CInternetTransferDlg dlg(&frame);
                      dlg.DoModal();
                  }},
        FrameCase{"Internet File Transfer, shrunk to its bar while it transfers",
                  [](CMentoraView&, CWnd& frame) {
                      CInternetTransferDlg dlg(&frame);
                      dlg.m_bAutoTransfer = TRUE;
                      dlg.m_bDownload = TRUE;
                      dlg.DoModal();
                  }},
        FrameCase{"Hot Spot dialog", [](CMentoraView&, CWnd& frame) {
                      CHotspotDlg dlg(&frame);
                      dlg.DoModal();
                  }}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
