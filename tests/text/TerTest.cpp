// CTer: creation, the archive form, memory buffers, commands and its keys.
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/MemFile.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/SimulatedInput.h"
#include "text/MemoryBuffer.h"
#include "text/Ter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drives CTer as a real child window: a test loads RTF, acts through the control, and compares
// what the kit's window functions or the control's own getters report. The application and the kit
// are started once for the suite, while the host and the control are made anew for each test. The
// archive, memory-buffer and text paths are checked both with a live window and, in some tests,
// with a CTer that never got one. Lines, columns and positions count from zero, and a range's end
// is exclusive.
class TerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        TerStaticInit(nullptr, 0, 0);
    }
    void SetUp() override
    {
        // The host comes first because the control is created as its child; a fatal failure here
        // keeps the test body from running.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(ter.Create(0, CRect(0, 0, 300, 200), &host, 10));
    }
    std::string Line(CTer& t, int line)
    {
        char buf[512];
        int n = GetTerLine(t.GetSafeHwnd(), line, buf, sizeof buf);
        return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
    }
    // A failed ASSERT leaves only this helper; the calling test records the failure and goes on.
    void Load(CTer& t, const std::string& rtf)
    {
        CMemoryBuffer b;
        b.Set(rtf.data(), static_cast<DWORD>(rtf.size()));
        ASSERT_TRUE(t.SetTextBuffer(&b));
    }
    // The caller owns the returned file. The archive is closed before the rewind, as closing
    // writes out what it still buffers, and the file is handed back positioned at its first byte.
    static CMemFile* Stored(CTer& t)
    {
        auto* file = new CMemFile;
        CArchive ar(file, CArchive::store);
        t.Serialize(ar);
        ar.Close();
        file->SeekToBegin();
        return file;
    }

    // Declared before the control, so the control is destroyed first and its parent outlives it.
    CWnd host;
    CTer ter;
};

TEST_F(TerTest, CreatesAKitWindowWithTheDefaultStyle)
{
    EXPECT_EQ(ter.GetClassName(), TER_CLASS);
    EXPECT_EQ(ter.GetDefaultStyle(), 0x50800049u);
    EXPECT_TRUE(ter.GetStyle() & WS_CHILD);
    EXPECT_TRUE(ter.IsKindOf(RUNTIME_CLASS(CTer)));
}

TEST_F(TerTest, ClearLeavesOneEmptyParagraph)
{
    Load(ter, "{\\rtf1 one\\par two\\par three}");
    ter.Clear();
    EXPECT_TRUE(GetTerReadProblems(ter.GetSafeHwnd()).IsEmpty());
    EXPECT_EQ(Line(ter, 0), "");
    EXPECT_EQ(Line(ter, 1), "<none>");
}

TEST_F(TerTest, ArchiveFormIsSizeAndBlockAndLoadsBack)
{
    Load(ter, "{\\rtf1 stored {\\b text}\\par second}");
    std::unique_ptr<CMemFile> file(Stored(ter));
    DWORD size = ter.GetBuffer();
    ASSERT_GT(size, 0u);
    // The four extra bytes are the size written ahead of the block.
    ASSERT_EQ(file->GetLength(), size + 4);
    BYTE head[4];
    file->Read(head, 4);
    // The size is stored lowest byte first: 300 would be 2C 01 00 00, read back as 44 + (1 << 8).
    EXPECT_EQ(static_cast<DWORD>(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24), size);
    std::string block(size, '\0');
    file->Read(block.data(), size);
    EXPECT_EQ(block.rfind("{\\rtf1", 0), 0u);

    CTer other;
    ASSERT_TRUE(other.Create(0, CRect(0, 0, 300, 200), &host, 11));
    file->SeekToBegin();
    CArchive ar(file.get(), CArchive::load);
    other.Serialize(ar);
    EXPECT_EQ(Line(other, 0), "stored text");
    EXPECT_EQ(Line(other, 1), "second");
    // Called for its effect, ahead of reading the size and the handle. The sizes are asserted
    // equal before the memcmp, which reads that many bytes from both blocks.
    other.GetBuffer();
    ASSERT_EQ(other.GetTextSize(), size);
    EXPECT_EQ(std::memcmp(GlobalLock(other.GetTextHandle()), block.data(), size), 0);
    GlobalUnlock(other.GetTextHandle());
}

TEST_F(TerTest, ShortArchiveThrowsEndOfFileAndKeepsTheDocument)
{
    Load(ter, "{\\rtf1 kept}");
    // A size far beyond what follows: no huge allocation, an end-of-file.
    BYTE data[] = {0xFF, 0xFF, 0xFF, 0x7F, '{', '\\', 'r'};
    // FF FF FF 7F reads as a size of 2147483647, with only three bytes behind it.
    CMemFile file(data, sizeof data);
    CArchive ar(&file, CArchive::load);
    // Not a cause the archive reports, so a load that throws nothing fails the check below.
    int cause = -1;
    try {
        ter.Serialize(ar);
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        // MFC exceptions are caught by pointer, and the handler that ends them has to release them
        // with Delete.
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    EXPECT_EQ(Line(ter, 0), "kept");
}

TEST_F(TerTest, MemoryBuffersInAndOut)
{
    Load(ter, "{\\rtf1 buffer}");
    CMemoryBuffer empty;
    EXPECT_FALSE(ter.SetTextBuffer(&empty));
    EXPECT_EQ(Line(ter, 0), "buffer") << "an empty buffer changes nothing";
    CMemoryBuffer out;
    // Three bytes of older content: a size above 3 together with the RTF opening shows they were
    // replaced, not kept.
    out.Set("old", 3);
    ter.GetTextBuffer(&out);
    ASSERT_GT(out.GetSize(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetData()), 6), "{\\rtf1");
    CMemoryBuffer copy;
    copy = out;
    EXPECT_EQ(copy.GetSize(), out.GetSize());
    // Assignment copies the bytes into storage of its own, hence the equal size but different
    // address.
    EXPECT_NE(copy.GetData(), out.GetData());
}

TEST_F(TerTest, CommandsRunOnlyWhenTheKitAllowsThem)
{
    Load(ter, "{\\rtf1 words here}");
    SelectTerRange(ter.GetSafeHwnd(), 0, 0, 0, 5, FALSE);
    EXPECT_TRUE(ter.IsCommandAvailable(648));
    EXPECT_FALSE(ter.IsCommandChecked(648));
    ter.Command(648);
    EXPECT_TRUE(ter.IsCommandChecked(648));
    ter.SetReadOnly(TRUE);
    EXPECT_FALSE(ter.IsCommandAvailable(648));
    // The check set before the control became read-only has to survive this call, which shows that
    // Command asks for availability itself.
    ter.Command(648);
    EXPECT_TRUE(ter.IsCommandChecked(648)) << "refused while read-only";

    // Without a window the queries answer FALSE and 0.
    CTer none;
    EXPECT_FALSE(none.IsCommandAvailable(629));
    EXPECT_EQ(none.GetBuffer(), 0u);
}

TEST_F(TerTest, CtrlZOnKeyReleaseUndoesOnlyWhenUndoIsAvailable)
{
    Load(ter, "{\\rtf1 text}");
    ter.SetFocus();
    ASSERT_FALSE(ter.IsCommandAvailable(638));
    // First round: the full key sequence with nothing to undo must leave the text alone.
    platform::SimulateKey(ter.GetSafeHwnd(), VK_CONTROL, true, "", MK_CONTROL);
    platform::SimulateKey(ter.GetSafeHwnd(), 'Z', true, "", MK_CONTROL);
    platform::SimulateKey(ter.GetSafeHwnd(), 'Z', false, "", MK_CONTROL);
    EXPECT_EQ(Line(ter, 0), "text");

    InsertTerText(ter.GetSafeHwnd(), "more ", 0, 0, FALSE);
    EXPECT_EQ(Line(ter, 0), "more text");
    ASSERT_TRUE(ter.IsCommandAvailable(638));
    // Second round: press and release are sent separately, with a look at the text between them,
    // to pin down which of the two undoes.
    platform::SimulateKey(ter.GetSafeHwnd(), 'Z', true, "", MK_CONTROL);
    EXPECT_EQ(Line(ter, 0), "more text") << "nothing happens on the key press";
    platform::SimulateKey(ter.GetSafeHwnd(), 'Z', false, "", MK_CONTROL);
    EXPECT_EQ(Line(ter, 0), "text");
}

TEST_F(TerTest, SelectionLinesAndTextByPosition)
{
    ASSERT_TRUE(ter.SetText("{\\rtf1 alpha\\par beta gamma\\par delta}"));
    EXPECT_EQ(ter.GetLineText(1), "beta gamma");
    EXPECT_EQ(ter.GetLineLength(1), 10);
    EXPECT_EQ(ter.GetLineLength(3), -1);
    EXPECT_EQ(ter.GetLineText(3), "");
    EXPECT_EQ(ter.GetLinePosition(0), 0);
    const long second = ter.GetLinePosition(1);
    // "alpha" takes positions 0 to 4 and its paragraph break one more, so the next line starts at
    // 6.
    EXPECT_EQ(second, 6);

    long start = -1, end = -1;
    ASSERT_TRUE(ter.GetSelection(start, end));
    EXPECT_EQ(start, end) << "no selection";
    // Positions in either order select the same run.
    ASSERT_TRUE(ter.SetSelection(second + 10, second + 5));
    ASSERT_TRUE(ter.GetSelection(start, end));
    EXPECT_EQ(start, second + 5);
    EXPECT_EQ(end, second + 10);
    EXPECT_EQ(ter.GetCurrentLine(), 1);

    ASSERT_TRUE(ter.ReplaceSelection("delta"));
    EXPECT_EQ(Line(ter, 1), "beta delta");
    ASSERT_TRUE(ter.SetSelection(0, 5));
    ter.DeleteSelection();
    EXPECT_EQ(Line(ter, 0), "");
    EXPECT_EQ(Line(ter, 1), "beta delta");

    CTer none;
    EXPECT_FALSE(none.GetSelection(start, end));
    EXPECT_EQ(none.GetCurrentLine(), -1);
    EXPECT_EQ(none.GetLineLength(0), -1);
    EXPECT_FALSE(none.SetText("x"));
}

TEST_F(TerTest, ScrollMovesTheTextByLineSteps)
{
    host.ShowWindow(SW_SHOW);
    // A window this low cannot show sixty lines, so there is something to scroll.
    ter.MoveWindow(0, 0, 200, 60);
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 60; ++i)
        rtf += "line " + std::to_string(i) + "\\par ";
    rtf += "}";
    ASSERT_TRUE(ter.SetText(rtf.c_str()));
    EXPECT_EQ(ter.GetScrollPos(SB_VERT), 0);
    ter.Scroll(3, 0);
    const int down = ter.GetScrollPos(SB_VERT);
    EXPECT_GT(down, 0);
    ter.Scroll(-1, 0);
    const int back = ter.GetScrollPos(SB_VERT);
    EXPECT_LT(back, down);
    EXPECT_GT(back, 0);
    // Three steps down and one up leave two, so ten more up would pass the top and the position
    // has to stop at 0.
    ter.Scroll(-10, 0);
    EXPECT_EQ(ter.GetScrollPos(SB_VERT), 0) << "stops at the top";
}

} // namespace
