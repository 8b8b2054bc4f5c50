/*
 * Drives CInterchangeDlg with and without its window and checks the return value, the message
 * boxes, the log and the page file left in the store. The fixture installs a modal hook that
 * answers in place of a user, so DoModal runs the test's onDialog function while the dialog is up.
 * The log list is registered with CCourseBuildSink only while the dialog is shown; a direct
 * ImportFile call logs nothing.
 */
#include "exchange/CourseBuildSink.h"
#include "exchange/InterchangeDlg.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/WinApp.h"
#include "resources/resource.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/support/ListBoxLines.h"

#include <gtest/gtest.h>

#include <fstream>

using exchangetest::Records;
using exchangetest::TestStore;

namespace {

class InterchangeDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        // An application object is made only if the process has none yet; the fixture then owns it
        // and destroys it after the test.
        if (!AfxGetApp())
            m_app = std::make_unique<CWinApp>("Test");
        // The hook captures this fixture, so TearDown must put the previous one back before the
        // fixture is destroyed. Message boxes are recorded and answered with OK, and file choosers
        // are cancelled. A dialog goes to onDialog if the test has set it.
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.emplace_back(step.text.GetString());
                return IDOK;
            }
            if (step.kind == platform::ModalKind::Dialog && onDialog)
                return onDialog(step);
            if (step.kind == platform::ModalKind::FileDialog)
                return IDCANCEL;
            return std::nullopt;
        });
    }
    void TearDown() override { platform::SetModalHook(m_previous); }

    std::string Write(const std::string& name, const std::string& text)
    {
        std::string path = s.dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Members are destroyed from last to first, so the store goes first and the profile outlasts
    // the application object.
    testsupport::IsolatedProfile profile;
    std::unique_ptr<CWinApp> m_app;
    platform::ModalHook m_previous;
    std::function<std::optional<int>(platform::ModalStep&)> onDialog;
    std::vector<std::string> messages;
    TestStore s;
};

TEST_F(InterchangeDlgTest, ImportFileWithoutTheDialog)
{
    std::string good = Write("good.kxf", "OBJECT:BOOK{OBJECT:PAGE{OBJECT:GRADIENT{COLOR=3;};};};");
    CInterchangeDlg dlg;
    EXPECT_EQ(1, dlg.ImportFile(good.c_str(), "TEMP.PG", &s.store));
    auto records = Records(s.Sub("TEMP.PG"));
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ("GRADIENT", records[0]->GetName());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(nullptr, CCourseBuildSink::GetLogListBox()) << "nothing is logged without the dialog shown";

    std::string bad = Write("bad.kxf", "OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{\n\n\n\n\n\n\n\n\n\n\nHOTSPOTS=\"0 A\";};};};");
    EXPECT_EQ(0, dlg.ImportFile(bad.c_str(), "TEMP.PG", &s.store));
    EXPECT_EQ(0, dlg.ImportFile(s.dir.file("none.kxf").c_str(), "TEMP.PG", &s.store));
    EXPECT_EQ((std::vector<std::string> {"Error 17: line 12\nByte array expected", "Error 24: line 1\nCan't read input file"}),
              messages);
    EXPECT_EQ(1u, Records(s.Sub("TEMP.PG")).size()) << "a failed import keeps the page file";
}

TEST_F(InterchangeDlgTest, DialogLogsTheBuild)
{
    std::string blank = Write("BLANK.KXF", "OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Blank\";};};");
    std::vector<std::string> lines;
    UINT templateId = 0;
    // The function captures the test's locals by reference, which works because DoModal calls it
    // before the test returns.
    onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        templateId = step.templateId;
        auto* dlg = static_cast<CInterchangeDlg*>(static_cast<CWnd*>(step.window));
        EXPECT_EQ(&dlg->m_log, CCourseBuildSink::GetLogListBox());
        // The test never sets m_strPageFile, yet the result is read from TEMP.PG below, so that is
        // the dialog's default page file.
        EXPECT_EQ(1, dlg->ImportFile(dlg->m_strSourcePath, dlg->m_strPageFile, dlg->m_pTarget));
        dlg->SendMessage(WM_COMMAND, IDC_INTERCHANGE_RUN, 0); // does nothing
        // The lines are copied while the list still exists, because the check comes after the
        // dialog has closed.
        lines = testsupport::ListBoxLines(dlg->m_log);
        return IDCANCEL;
    };
    {
        CInterchangeDlg dlg;
        dlg.m_strSourcePath = blank.c_str();
        dlg.m_pTarget = &s.store;
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }
    EXPECT_EQ(static_cast<UINT>(IDD_INTERCHANGE), templateId);
    // The text starts at BOOK, yet the log opens and closes a course around it. The page value
    // TEMPLATE_NAME gets no line, although it does end up in the PAGEDATA record checked below.
    EXPECT_EQ((std::vector<std::string> {"Create Course", "\tCreate Book", "\t\tCreate Page", "\t\tClose Page",
                                         "\tClose Book", "Close Course"}),
              lines);
    EXPECT_EQ(nullptr, CCourseBuildSink::GetLogListBox());
    auto records = Records(s.Sub("TEMP.PG"));
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ("PAGEDATA", records[0]->GetName());
    EXPECT_STREQ("Blank", records[0]->GetString(5));
}

TEST_F(InterchangeDlgTest, ImportFileCommandAsksForAFileUnlessOneIsSet)
{
    // Cancel in the file chooser leaves the dialog open with an empty log.
    CInterchangeDlg dlg;
    // The placeholder line makes the later empty check meaningful: it can only pass if the
    // function ran and read an empty log.
    std::vector<std::string> lines {"not read"};
    onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        auto* d = static_cast<CInterchangeDlg*>(static_cast<CWnd*>(step.window));
        // With no source path set, this opens the file chooser inside the running dialog. The
        // fixture's hook cancels it, so nothing is built and the path stays empty.
        d->OnImportFile();
        lines = testsupport::ListBoxLines(d->m_log);
        return IDCANCEL;
    };
    dlg.m_pTarget = &s.store;
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(dlg.m_strSourcePath.IsEmpty());
}

} // namespace
