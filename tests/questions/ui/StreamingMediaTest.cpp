// The streaming-media element: its record, its properties dialog, the copy
// of a local clip into the course, and deletion.
#include "questions/QuestionHolder.h"
#include "questions/StreamingMedia.h"
#include "questions/StreamingMediaDlg.h"
#include "resources/ids/CopyProgressDlg.h"
#include "resources/ids/StreamingMediaDlg.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "store/model/PageHost.h"
#include "store/ui/CopyProgressDlg.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// UpdateDataChunk(TRUE) writes the element into its record and UpdateDataChunk(FALSE) reads it
// back. The test first writes an untouched element, then a changed one, and loads the result into
// a second element.
TEST(StreamingMediaTest, NewElementWritesItsDefaultsAndARecordRoundTrips)
{
    CDataChunk record;
    CStreamingMedia element(nullptr);
    element.SetRecord(&record);
    element.UpdateDataChunk(TRUE);
    // No default has this value, so a GetInt that leaves the variable alone is noticed. The "x"
    // below does the same for the texts.
    int n = -5;
    ASSERT_TRUE(record.GetInt(DC_WEBMEDIA_USE_SERVER, n));
    EXPECT_EQ(n, 0);
    ASSERT_TRUE(record.GetInt(DC_WEBMEDIA_CONTROLS, n));
    EXPECT_EQ(n, 1);
    CString s = "x";
    EXPECT_TRUE(record.LookupString(DC_WEBMEDIA_FILE, s));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(record.LookupString(DC_WEBMEDIA_SERVER, s));
    EXPECT_TRUE(s.IsEmpty());

    element.m_bUseServer = TRUE;
    element.m_nControls = 2;
    element.m_strFileName = "clip.asf";
    element.m_strServer = "mms://media.example/clip.asf";
    // Writes over the variables already in the record, so the load below must find the new values
    // and not the first defaults.
    element.UpdateDataChunk(TRUE);
    CStreamingMedia loaded(nullptr);
    loaded.SetRecord(&record);
    loaded.UpdateDataChunk(FALSE);
    EXPECT_TRUE(loaded.m_bUseServer);
    EXPECT_EQ(loaded.m_nControls, 2);
    EXPECT_EQ(loaded.m_strFileName, "clip.asf");
    EXPECT_EQ(loaded.m_strServer, "mms://media.example/clip.asf");

    // A record without the variables keeps the integers and empties the texts.
    CDataChunk empty;
    // The element still holds the values from the first load, TRUE and 2. They differ from the
    // defaults 0 and 1, which shows that the integers are kept and not reset.
    loaded.SetRecord(&empty);
    loaded.UpdateDataChunk(FALSE);
    EXPECT_TRUE(loaded.m_bUseServer);
    EXPECT_EQ(loaded.m_nControls, 2);
    EXPECT_TRUE(loaded.m_strFileName.IsEmpty());
    EXPECT_TRUE(loaded.m_strServer.IsEmpty());
}

// A course file in a temporary folder, opened and ready for use. Members are destroyed in reverse
// order, so the store goes before the folder that holds its file; keep dir first, since path is
// also built from it.
struct Course {
    testsupport::TempDir dir;
    std::string path;
    CPmtStore store;
    Course() : path(dir.file("c.qxc"))
    {
        // Create, open and load must run in this order. EXPECT is used because ASSERT returns from
        // the function, which a constructor does not allow, so after a failure the test goes on
        // with an unusable store.
        EXPECT_TRUE(store.CreateFile(path.c_str(), 64, 1024, 512));
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
    }
};

struct DialogInput {
    CString strFile;
    CString strServer;
    BOOL bUseServer = FALSE;
    int nControlsButton = 0; // 0: leave
};

// Makes the step that fills in the properties dialog and presses OK. It reports through the two
// references whether the server and file boxes were enabled, so those variables must outlive the
// call that opens the dialog.
testsupport::ModalScript::Action Fill(const DialogInput& input, bool& bServerEnabled, bool& bFileEnabled)
{
    // The input is captured by value because callers pass a temporary that is gone before the
    // dialog opens.
    return [input, &bServerEnabled, &bFileEnabled](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CStreamingMediaDlg*>(step.window);
        dlg->SetDlgItemText(IDC_STREAMING_FILE, input.strFile);
        dlg->SetDlgItemText(IDC_STREAMING_SERVER, input.strServer);
        dlg->CheckDlgButton(IDC_STREAMING_USE_SERVER, input.bUseServer ? 1 : 0);
        // CheckDlgButton changes the box without sending a click, so the enabling that follows a
        // click has to be called for here.
        dlg->ApplyServerCheck();
        bServerEnabled = dlg->GetDlgItem(IDC_STREAMING_SERVER)->IsWindowEnabled() != FALSE;
        bFileEnabled = dlg->GetDlgItem(IDC_STREAMING_FILE)->IsWindowEnabled() != FALSE;
        // Clears the radio buttons between the two ids and sets the chosen one, so the ids of the
        // group must be consecutive.
        if (input.nControlsButton != 0)
            dlg->CheckRadioButton(IDC_STREAMING_NO_CONTROLS, IDC_STREAMING_FULL_CONTROLS, input.nControlsButton);
        dlg->OnOK();
        return IDOK;
    };
}

testsupport::ModalScript::Action RunCopy()
{
    // The copy runs on the test's own thread.
    return [](platform::ModalStep& step) -> std::optional<int> {
        // A failed copy ends the progress dialog as cancelled, just as a stopped one would.
        return static_cast<CCopyProgressDlg*>(step.window)->CopyFiles() ? IDOK : IDCANCEL;
    };
}

TEST(StreamingMediaTest, OkWithALocalClipCopiesItIntoTheCourse)
{
    Course course;
    const std::string clip = course.dir.file("lesson.asf");
    std::ofstream(clip) << "a clip";
    CStreamingMedia element(nullptr);
    element.m_pPageStore = &course.store;
    // Both flags start at the opposite of what is expected, so a step that never ran cannot pass.
    bool bServer = true;
    bool bFile = false;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_STREAMING_MEDIA, Fill({clip.c_str(), "", FALSE, IDC_STREAMING_FULL_CONTROLS}, bServer, bFile));
    script.ExpectDialog(IDD_COPY_PROGRESS, RunCopy());
    EXPECT_TRUE(element.EditProperties());
    EXPECT_FALSE(bServer);
    EXPECT_TRUE(bFile);
    // The element keeps the full path of the clip, while the copy in the course goes by the bare
    // file name.
    EXPECT_EQ(element.m_strFileName, clip.c_str());
    EXPECT_EQ(element.m_nControls, 2);
    EXPECT_TRUE(CAppFile::SubFileExists(&course.store, "lesson.asf"));
    EXPECT_TRUE(script.Done());
}

// A local clip is given as well and exists on disk, so the server choice alone is what prevents
// the copy.
TEST(StreamingMediaTest, OkWithTheServerLocationCopiesNothing)
{
    Course course;
    const std::string clip = course.dir.file("lesson.asf");
    std::ofstream(clip) << "a clip";
    CStreamingMedia element(nullptr);
    element.m_pPageStore = &course.store;
    bool bServer = false;
    bool bFile = true;
    testsupport::ModalScript script;
    // The controls button is left out and stays 0, so Fill does not touch the radio buttons. No
    // copy dialog is scripted after this one.
    script.ExpectDialog(IDD_STREAMING_MEDIA, Fill({clip.c_str(), "mms://server/lesson.asf", TRUE}, bServer, bFile));
    EXPECT_TRUE(element.EditProperties());
    EXPECT_TRUE(bServer);
    EXPECT_FALSE(bFile);
    EXPECT_TRUE(element.m_bUseServer);
    EXPECT_EQ(element.m_strServer, "mms://server/lesson.asf");
    EXPECT_FALSE(CAppFile::SubFileExists(&course.store, "lesson.asf"));
    EXPECT_TRUE(script.Done());
}

TEST(StreamingMediaTest, BrowseThenCancelLeavesTheElementUnchanged)
{
    testsupport::TempDir dir;
    const std::string chosen = dir.file("new.asf");
    std::ofstream(chosen) << "a clip";
    CStreamingMedia element(nullptr);
    element.m_strFileName = "old.asf";
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_STREAMING_MEDIA, [&chosen](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CStreamingMediaDlg*>(step.window);
        // The file dialog opens inside this call, so its entry stands after the properties dialog
        // in the script and must be added before EditProperties runs.
        dlg->OnBrowse();
        CString shown;
        dlg->GetDlgItemText(IDC_STREAMING_FILE, shown);
        // The chosen path reaches the text box at once, but the element takes it over only on OK,
        // so the cancel below leaves old.asf in place.
        EXPECT_EQ(shown, chosen.c_str());
        return IDCANCEL;
    });
    script.ExpectFileDialog(chosen);
    EXPECT_FALSE(element.EditProperties());
    EXPECT_EQ(element.m_strFileName, "old.asf");
    EXPECT_FALSE(element.IsDeleteRequested());
    EXPECT_TRUE(script.Done());
}

TEST(StreamingMediaTest, DeleteNeedsConfirmationAndChangesNothingElse)
{
    for (int answer : {IDCANCEL, IDOK}) {
        CStreamingMedia element(nullptr);
        element.m_strFileName = "kept.asf";
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_STREAMING_MEDIA, [](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CStreamingMediaDlg*>(step.window);
            // An edit that must not reach the element, whichever way the confirmation is answered.
            dlg->SetDlgItemText(IDC_STREAMING_FILE, "changed.asf");
            dlg->OnDelete();
            return dlg->m_bDeleteRequested ? IDCANCEL : IDCANCEL;
        });
        script.ExpectMessageBox("Confirm deletion of streaming media.", answer);
        // EditProperties returns false even when the deletion is confirmed. A caller that looks
        // only at this result misses the request and has to ask IsDeleteRequested too.
        EXPECT_FALSE(element.EditProperties());
        EXPECT_EQ(element.IsDeleteRequested(), answer == IDOK);
        EXPECT_EQ(element.m_strFileName, "kept.asf");
        EXPECT_TRUE(script.Done());
    }
}

TEST(StreamingMediaTest, DialogRefusesTextsOver256Characters)
{
    // The last length accepted and the first one refused.
    for (int nLength : {256, 257}) {
        testsupport::ModalScript script;
        BOOL bValid = FALSE;
        script.ExpectDialog(IDD_STREAMING_MEDIA, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CStreamingMediaDlg*>(step.window);
            dlg->SetDlgItemText(IDC_STREAMING_SERVER, CString(std::string(static_cast<size_t>(nLength), 's')));
            // Runs the dialog's data exchange with its length check and returns FALSE when the
            // text is refused. The message box for 257 characters opens inside this call.
            bValid = dlg->UpdateData(TRUE);
            return IDCANCEL;
        });
        if (nLength > 256)
            script.ExpectMessageBox("", IDOK);
        CStreamingMediaDlg dlg;
        dlg.DoModal();
        EXPECT_EQ(bValid != FALSE, nLength <= 256);
        EXPECT_TRUE(script.Done());
    }
}

// A page host whose mode the test can switch while the element is alive. It does not own the view,
// which must outlive it.
class ModeHost : public CPageHost {
public:
    explicit ModeHost(CWnd* pView) : m_pView(pView) {}
    BOOL HasWindow() const override { return TRUE; }
    CWnd* GetViewWindow() const override { return m_pView; }
    BOOL IsReaderMode() const override { return m_bReader; }
    BOOL m_bReader = TRUE;

private:
    CWnd* m_pView;
};

TEST(StreamingMediaTest, OnlyAWriterOpensThePropertiesWithARightClick)
{
    CWnd view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, "View", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    ModeHost host(&view);
    CDataChunk record;
    CQuestionHolder holder(record);
    // The kind and the host are set before CreateHolder, because the element must exist as soon as
    // that call returns.
    holder.m_nKind = QUESTION_TYPE_STREAMING;
    holder.m_pHost = &host;
    ASSERT_TRUE(holder.CreateHolder(CRect(10, 10, 210, 110), &view, 1000));
    CStreamingMedia* pElement = holder.GetStreamingMedia();
    ASSERT_NE(pElement, nullptr);
    CString text;
    pElement->GetWindowText(text);
    EXPECT_EQ(text, "Streaming Media Control");
    CRect rc;
    pElement->GetWindowRect(&rc);
    // The holder spans 10 to 210 and 10 to 110, so an element that fills it measures 200 by 100.
    EXPECT_EQ(rc.Size(), CSize(200, 100));

    // Reader mode: no dialog at all (the strict hook fails any).
    {
        // This script has a block of its own so that it is gone before the writer's script is set
        // up.
        testsupport::ModalScript script;
        pElement->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
        EXPECT_TRUE(script.Seen().empty());
    }
    // The same element now answers the same click differently, so the mode is asked for at the
    // click and not remembered from creation.
    host.m_bReader = FALSE;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_STREAMING_MEDIA, [](platform::ModalStep& step) -> std::optional<int> {
        static_cast<CStreamingMediaDlg*>(step.window)->OnDelete();
        return IDCANCEL;
    });
    script.ExpectMessageBox("Confirm deletion of streaming media.", IDOK);
    pElement->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(script.Done());
    // The deletion confirmed in the element's dialog must be visible through the holder.
    EXPECT_TRUE(holder.IsDeleteRequested());

    // TRUE saves, as with UpdateDataChunk: the controls variable was not set in this record by the
    // test and must be there afterwards.
    holder.LoadSaveData(TRUE);
    int n = -1;
    EXPECT_TRUE(record.GetInt(DC_WEBMEDIA_CONTROLS, n));
    // The child window goes before the view it was created in.
    holder.DestroyWindow();
    view.DestroyWindow();
}

} // namespace
