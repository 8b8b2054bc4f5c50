// The check behind the dialog-frame tables: a window opened as the program
// opens it, with its own class, after its own layout (a sheet on every one of
// its pages, a dialog that resizes itself at the size it shows), must keep
// every shown control inside the frame the skin paints round it, with no two
// controls partly over each other and every text whole.
//
// A table names a case and the call that opens its window on the running
// program; every window that call shows is checked.
#pragma once

#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppPropertySheet.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TextFit.h"
#include "tests/foundation/ui/SkinFrameCheck.h"
#include "text/FunctionAction.h"

#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace dialogframes {

struct FrameCase {
    const char* what;
    // Opens the window as the program does, on the running program.
    std::function<void(CMentoraView& view, CWnd& frame)> open;
    // Writer mode (TRUE) or Reader mode (FALSE).
    BOOL bWriter = TRUE;
};

inline std::ostream& operator<<(std::ostream& os, const FrameCase& c) { return os << c.what; }

inline std::string CaseName(const ::testing::TestParamInfo<FrameCase>& info)
{
    return "Case" + std::to_string(info.index);
}

// Shown controls of one parent that lie partly over each other (one that
// holds the other whole, as a group box or a tab control holds what stands
// in it, is fine).
inline void OverlapsOf(CWnd& parent, std::vector<std::string>& faults)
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

// Whether the window paints the skin: the program's skinned dialogs and
// sheets do; a plain dialog or sheet (the link's properties, the tip and
// link editors, the colour chooser, the file choosers) shows the platform's
// own background and has no frame to stand inside.
inline bool PaintsTheSkin(CWnd& wnd)
{
    return dynamic_cast<CAppDialog*>(&wnd) || dynamic_cast<CAppPropertySheet*>(&wnd);
}

// The window of a modal dialog step: a dialog of the resource script or a
// property sheet; none for the common dialogs (their step holds no window,
// or one of the style editor's own records).
inline CWnd* DialogWindow(const platform::ModalStep& step)
{
    if (step.kind != platform::ModalKind::Dialog || !step.window || step.caption == "Style")
        return nullptr;
    auto* wnd = dynamic_cast<CWnd*>(static_cast<CCmdTarget*>(step.window));
    return wnd && wnd->GetSafeHwnd() ? wnd : nullptr;
}

// What is wrong with the window as it shows now: controls on the skin's
// frame (for a window that paints it) or partly over each other, texts cut.
// Texts of widgets the program did not make (control id 0: the toolkit's
// own colour chooser, laid out by the toolkit) are the toolkit's.
// Turns a sheet to its page i and runs the loop until that page stands on
// the screen with what turning to it posted run.
inline bool TurnTo(CPropertySheet& sheet, int i)
{
    sheet.SetActivePage(i);
    const bool shown = shelltest::PumpUntil([&] {
        return sheet.GetActiveIndex() == i && sheet.GetActivePage() && sheet.GetActivePage()->IsWindowVisible();
    });
    AfxPumpPendingMessages();
    return shown;
}

inline std::vector<std::string> Faults(CWnd& wnd)
{
    static const std::regex toolkitText(R"(^control 0 ".*": \d+ x \d+ in \d+ x \d+$)");
    std::vector<std::string> faults;
    if (PaintsTheSkin(wnd))
        faults = skintest::ControlsOnTheFrame(wnd);
    OverlapsOf(wnd, faults);
    for (const CString& cut : platform::CutTexts(wnd.GetSafeHwnd()))
        if (!std::regex_match(cut.GetString(), toolkitText))
            faults.emplace_back(cut.GetString());
    return faults;
}

// The action of a new function button on the running program's page.
inline CFunctionAction ButtonAction(CMentoraView& view)
{
    CFunctionAction action;
    action.m_pView = &view;
    action.m_nFaceWidth = 100;
    action.m_nFaceHeight = 40;
    return action;
}

// A case's call that must show the window of this template on its way, so
// that a case checks the window it names, not none.
inline std::function<void(CMentoraView&, CWnd&)> Shows(UINT nTemplate,
                                                      std::function<void(CMentoraView&, CWnd&)> open)
{
    return [nTemplate, open](CMentoraView& view, CWnd& frame) {
        bool bSeen = false;
        platform::ModalHook previous;
        previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::Dialog && step.templateId == nTemplate)
                bSeen = true;
            return previous ? previous(step) : std::nullopt;
        });
        open(view, frame);
        platform::SetModalHook(previous);
        EXPECT_TRUE(bSeen) << "the window of template " << nTemplate << " never showed";
    };
}

// Runs the program on the sample course and checks every window the case
// opens.
class DialogFrameRun : public shelltest::SampleCourseRun, public ::testing::WithParamInterface<FrameCase> {
protected:
    void CheckEveryWindowTheCaseOpens()
    {
        Start(GetParam().bWriter);
        std::vector<std::string> faults;
        int windows = 0;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            CWnd* wnd = DialogWindow(step);
            if (!wnd)
                return IDCANCEL;
            ++windows;
            EXPECT_TRUE(shelltest::ShowAndSettle(*wnd));
            CString caption;
            wnd->GetWindowText(caption);
            if (auto* sheet = dynamic_cast<CPropertySheet*>(wnd)) {
                for (int i = 0; i < sheet->GetPageCount(); ++i) {
                    EXPECT_TRUE(TurnTo(*sheet, i));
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
};

} // namespace dialogframes
