/*
 * Drives the transition effect dialog and the two fade windows through real window messages and
 * checks what they show, draw and hand back. The two dialog tests queue a scripted step, then call
 * Edit on a settings record; the step runs while the modal dialog is up, works its controls, and
 * returns the code to close with. The fixture collects the trace lines of the effects that run.
 * The last test paints windows directly and uses the recorded stopwatch waits to tell an animated
 * paint from a plain one.
 */
#include "EffectTestSupport.h"

#include "foundation/RegistrySettings.h"
#include "media/EffectDlg.h"
#include "media/FadeInWindow.h"
#include "media/FadeWindow.h"
#include "media/TransitionSettings.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Messages.h"
#include "resources/ids/EffectDlg.h"
#include "resources/ids/MainFrame.h"
#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace effecttest;

namespace {

// The downcast is unchecked, so call this only from a step expecting IDD_EDIT_EFFECT.
CEffectDlg* DialogOf(platform::ModalStep& step)
{
    return static_cast<CEffectDlg*>(static_cast<CWnd*>(step.window));
}

// SetCheck and SetCurSel send the parent no notification, so tests change a control first and then
// call this. SendMessage returns after the handler has run, so results can be checked on the next
// line.
void Notify(CEffectDlg* dlg, int nId, UINT nCode)
{
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(nId, nCode), reinterpret_cast<LPARAM>(dlg->GetDlgItem(nId)->GetSafeHwnd()));
}

class EffectDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink is static and the lambda captures this fixture, so TearDown must put the old
        // one back before trace is destroyed.
        m_previousSink = CTransitionSettings::SetTraceSink([this](const char* line) { trace.push_back(line); });
    }
    void TearDown() override { CTransitionSettings::SetTraceSink(m_previousSink); }

    FakeStopwatch clock;
    std::vector<std::string> trace;

private:
    CTransitionSettings::TraceSink m_previousSink;
};

} // namespace

TEST_F(EffectDialog, ListsAndTheRandomizeRule)
{
    CTransitionSettings t;
    // Mode 1 appears as a ticked Randomize box; clearing it makes Edit leave mode 0.
    t.m_nMode = 1;
    t.m_nEffect = 6;
    t.m_nDirection = 3;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_EDIT_EFFECT, [&](platform::ModalStep& step) -> std::optional<int> {
        CEffectDlg* dlg = DialogOf(step);
        EXPECT_EQ(dlg->m_listEffect.GetCount(), 17);
        CString text;
        dlg->m_listEffect.GetText(16, text);
        EXPECT_STREQ(text, "Twisting Page Peel");
        EXPECT_EQ(dlg->m_listEffect.GetCurSel(), 6);
        EXPECT_EQ(dlg->m_listDirection.GetCount(), 8);
        dlg->m_listDirection.GetText(5, text);
        EXPECT_STREQ(text, "Lower Right");
        EXPECT_EQ(dlg->m_listDirection.GetCurSel(), 3);
        EXPECT_EQ(dlg->m_checkRandomize.GetCheck(), 1);
        EXPECT_FALSE(dlg->m_listEffect.IsWindowEnabled());
        EXPECT_FALSE(dlg->m_listDirection.IsWindowEnabled());
        EXPECT_FALSE(dlg->m_btnTest.IsWindowEnabled());

        dlg->m_checkRandomize.SetCheck(0);
        Notify(dlg, IDC_EFFECT_RANDOMIZE, BN_CLICKED);
        EXPECT_TRUE(dlg->m_listEffect.IsWindowEnabled());
        EXPECT_TRUE(dlg->m_btnTest.IsWindowEnabled());
        EXPECT_FALSE(dlg->m_listDirection.IsWindowEnabled()) << "Cross-Fade has no direction";
        dlg->m_listEffect.SetCurSel(2);
        Notify(dlg, IDC_EFFECT_LIST, LBN_SELCHANGE);
        EXPECT_TRUE(dlg->m_listDirection.IsWindowEnabled()) << "Wipe has one";
        dlg->m_listDirection.SetCurSel(7);
        // OK is sent while the controls hold the new picks, which come back below as effect 2 and
        // direction 7.
        dlg->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    EXPECT_EQ(t.Edit(), 1);
    EXPECT_EQ(t.m_nMode, 0);
    EXPECT_EQ(t.m_nEffect, 2);
    EXPECT_EQ(t.m_nDirection, 7);
    EXPECT_DOUBLE_EQ(t.m_dDuration, 0.7);

    testsupport::ModalScript cancel;
    cancel.ExpectDialog(IDD_EDIT_EFFECT, [&](platform::ModalStep& step) -> std::optional<int> {
        // Cancel must drop this pick, so the effect stays 2 rather than 9.
        DialogOf(step)->m_listEffect.SetCurSel(9);
        return IDCANCEL;
    });
    EXPECT_EQ(t.Edit(), 0);
    EXPECT_EQ(t.m_nEffect, 2);
}

TEST_F(EffectDialog, TestBringsInTheSamplesInTurn)
{
    CTransitionSettings t;
    t.m_nEffect = 3;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_EDIT_EFFECT, [&](platform::ModalStep& step) -> std::optional<int> {
        CEffectDlg* dlg = DialogOf(step);
        CRect rc;
        // The rectangle arrives in screen coordinates, but the pixels are read through the
        // dialog's client DC.
        dlg->m_framePreview.GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
        Canvas first(rc.Width(), rc.Height(), 0), second(rc.Width(), rc.Height(), 0);
        EXPECT_TRUE(CEffectDlg::DrawSample(&first.dc, 0, rc.Width(), rc.Height()));
        EXPECT_TRUE(CEffectDlg::DrawSample(&second.dc, 1, rc.Width(), rc.Height()));
        // Compares nine points on the preview's diagonal, from 10% to 90%; at width 200, i = 3
        // reads x = 60. The mask drops the top byte, leaving only the colour.
        auto shows = [&](Canvas& sample) {
            CClientDC dc(dlg);
            int same = 0;
            for (int i = 1; i < 10; ++i) {
                const int x = rc.Width() * i / 10, y = rc.Height() * i / 10;
                same += (dc.GetPixel(rc.left + x, rc.top + y) & 0xFFFFFF) == sample.At(x, y) ? 1 : 0;
            }
            return same == 9;
        };
        Notify(dlg, IDC_EFFECT_TEST, BN_CLICKED);
        EXPECT_TRUE(shows(first));
        EXPECT_EQ(trace, std::vector<std::string>{"FXSkipHorizontal"});
        Notify(dlg, IDC_EFFECT_LIST, LBN_DBLCLK); // a double click tests too
        EXPECT_TRUE(shows(second));
        Notify(dlg, IDC_EFFECT_TEST, BN_CLICKED);
        EXPECT_TRUE(shows(first));
        // The trace accumulates, one line per run: button, double click, button.
        EXPECT_EQ(trace.size(), 3u);
        return IDCANCEL;
    });
    t.Edit();
    // Three runs inside the dialog leave this record's count at 1.
    EXPECT_EQ(t.GetPlayCount(), 1u) << "the test runs its own record";
}

TEST_F(EffectDialog, FadeWindowsShowTheirBitmap)
{
    CWnd parent;
    // The parent must be visible, or its children would get no paint message from UpdateWindow.
    parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0);
    CFadeWindow plain(IDR_MENTORATYPE);
    EXPECT_GT(plain.GetBitmapWidth(), 0);
    plain.Create(nullptr, "Fade", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 50), &parent, 1);
    plain.Invalidate();
    plain.UpdateWindow();
    EXPECT_TRUE(clock.waits.empty());

    CFadeInWindow fading(IDR_MENTORATYPE);
    fading.Create(nullptr, "FadeIn", WS_CHILD | WS_VISIBLE, CRect(0, 50, 400, 100), &parent, 2);
    fading.Invalidate();
    fading.UpdateWindow();
    EXPECT_FALSE(clock.waits.empty()) << "the dissolve ran";
    // Waits pile up across paints, so a second dissolve shows as growth over this count.
    const size_t first = clock.waits.size();
    fading.Invalidate();
    fading.UpdateWindow();
    EXPECT_GT(clock.waits.size(), first) << "and runs again on every paint";

    testsupport::ModalScript script;
    // The expectation is queued before the window object is built, so the failure message finds
    // its scripted answer.
    script.ExpectMessageBox("CFadeWindow::LoadBitmap Failed.", IDOK);
    CFadeWindow missing(4242);
    EXPECT_EQ(missing.GetBitmapWidth(), 0);
}
