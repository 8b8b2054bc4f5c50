/*
 * Drives the record's list dialog headless and reads its list box back as lines of text. One
 * sample record with four variables of different kinds feeds the tests: it is either assigned to
 * the dialog's m_record before a ModalScript runs the dialog, or it opens the dialogs on itself
 * through ShowHexDump and ShowChunkList. In the second way a modal hook copies each list out while
 * its dialog is up, and the checks follow once both have closed.
 */
#include "store/ui/ChunkListDlg.h"

#include "tests/store/ui/DialogTestSupport.h"
#include "tests/support/ListBoxLines.h"
#include "platform/core/StringArray.h"
#include "resources/ids/ChunkListDlg.h"
#include "resources/ids/HexDumpDlg.h"
#include "store/ui/HexDumpDlg.h"
#include "store/ui/StoreUiServices.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys go in as 20, 3, 100, 7, which is neither rising nor falling, so a list that sorted them
// either way would differ from the record's order.
CDataChunk SampleRecord()
{
    CDataChunk record;
    record.SetName("X");
    record.SetInt(20, -5);
    record.SetString(3, "hello");
    record.SetDouble(100, 1.5);
    CDataChunk nested;
    nested.SetName("Y");
    nested.SetInt(1, 1);
    record.SetDataChunk(7, &nested);
    return record;
}

TEST(ChunkListDlg, ARowPerVariableInTheRecordsOrder)
{
    testsupport::IsolatedProfile profile;
    dialogtest::ModalScript script;
    CChunkListDlg dlg;
    dlg.m_record = SampleRecord();
    // This flag is what the disabled check box must show as 1; the record left alone in the next
    // test must show 0.
    dlg.m_record.SetModified(TRUE);
    script.Run<CChunkListDlg>(dlg, [](CChunkListDlg& d) {
        std::vector<std::string> rows = testsupport::ListBoxLines(d.m_list);
        ASSERT_EQ(rows.size(), 4u);
        // Not resorted by the list: 20 comes before 3 as in the record.
        EXPECT_EQ(rows[0], "20\t?INT_20\t0\t-5");
        EXPECT_EQ(rows[1], "3\t?PCH_3\t0\t\"hello\"");
        EXPECT_EQ(rows[2], "100\t?DOUBLE_100\t0\t1.500000");
        // Searching backwards from position 0 makes this a prefix test, so the text after
        // "(record, " is left open.
        EXPECT_EQ(rows[3].rfind("7\t?SUBCHUNK_7\t0\t(record, ", 0), 0u) << rows[3];
        EXPECT_EQ(d.m_list.GetHorizontalExtent(), 800);
        EXPECT_EQ(d.m_checkModified.GetCheck(), 1);
        EXPECT_FALSE(d.m_checkModified.IsWindowEnabled());
    });
}

TEST(ChunkListDlg, AnEmptyRecordShowsOnlyTheHeads)
{
    testsupport::IsolatedProfile profile;
    dialogtest::ModalScript script;
    CChunkListDlg dlg;
    // Both start at -1, which neither check accepts, so the test also fails if the callback never
    // runs.
    int rows = -1;
    int modified = -1;
    script.Run<CChunkListDlg>(dlg, [&](CChunkListDlg& d) {
        rows = d.m_list.GetCount();
        modified = d.m_checkModified.GetCheck();
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(modified, 0);
}

TEST(ChunkListDlg, TheRecordOpensBothDialogsOnItself)
{
    testsupport::IsolatedProfile profile;
    dialogtest::EnsureDialogs();
    const StoreServicesInstaller services(MakeStoreUiServices());
    CDataChunk record = SampleRecord();
    std::vector<std::pair<UINT, std::string>> seen;
    std::vector<std::string> dumped;
    std::vector<std::string> listed;
    // IDOK ends a dialog at once, so its list has to be read here while the window still exists.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return IDOK;
        seen.emplace_back(step.templateId, step.caption.GetString());
        if (step.templateId == IDD_HEX_DUMP) {
            auto* d = static_cast<CHexDumpDlg*>(step.window);
            dumped = testsupport::ListBoxLines(d->m_list);
        } else if (step.templateId == IDD_CHUNK_LIST) {
            listed = testsupport::ListBoxLines(static_cast<CChunkListDlg*>(step.window)->m_list);
        }
        return IDOK;
    });
    record.ShowHexDump();
    record.ShowChunkList();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(static_cast<UINT>(IDD_HEX_DUMP), std::string("Chunk")));
    EXPECT_EQ(seen[1], std::make_pair(static_cast<UINT>(IDD_CHUNK_LIST), std::string("Chunk List")));
    // The dump covers the record's variable bytes.
    CStringArray expected;
    // The expected lines come from the dialog's own formatter, so this checks which bytes are
    // dumped and not how a line looks.
    CHexDumpDlg::FormatLines(record.GetBuffer(), static_cast<UINT>(record.GetUsedLength()), expected);
    ASSERT_EQ(dumped.size(), static_cast<size_t>(expected.GetSize()));
    for (size_t i = 0; i < dumped.size(); ++i)
        EXPECT_EQ(dumped[i], expected[static_cast<INT_PTR>(i)].GetString());
    EXPECT_EQ(listed.size(), 4u);
}

} // namespace
