// The rich-text element's record "TERTEXT".
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/GuiInit.h"
#include "text/Editor.h"
#include "text/FunctionAction.h"
#include "text/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test gets its own host window from SetUp, and the editors are created as its children, so
// places in the tests are in the host's client coordinates.
class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        TerStaticInit(nullptr, 0, 0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr));
    }
    void Make(CEditor& e, UINT id)
    {
        // The rectangle is 320 by 240 (330 - 10, 250 - 10), the same size as the defaults a new
        // editor keeps in variables 2 and 3.
        ASSERT_TRUE(e.Create(0, CRect(10, 10, 330, 250), &host, id));
    }
    static std::string Line(CEditor& e, int line)
    {
        char buf[512];
        int n = GetTerLine(e.GetSafeHwnd(), line, buf, sizeof buf);
        return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
    }
    static std::string Block(CEditor& e)
    {
        // GetBuffer comes first because its result is the byte count for the block behind
        // GetTextHandle. The copy goes by that count and does not look for a terminator.
        DWORD n = e.GetBuffer();
        std::string s(static_cast<const char*>(GlobalLock(e.GetTextHandle())), n);
        GlobalUnlock(e.GetTextHandle());
        return s;
    }
    CWnd host;
};

TEST_F(EditorTest, ConstructionStoresTheDefaults)
{
    CEditor e;
    int v = 0;
    EXPECT_EQ(e.m_DataChunk.GetName(), "TERTEXT");
    EXPECT_EQ(e.m_DataChunk.GetTypeId(), 1400);
    struct {
        int id, value;
    } cases[] = {{0, 10}, {1, 10}, {2, 320}, {3, 240}, {15001, 0}, {15002, 0}, {15003, 0}, {15004, 0xFFFFFF}, {15005, 0}};
    for (auto c : cases) {
        ASSERT_TRUE(e.m_DataChunk.GetInt(c.id, v)) << c.id;
        EXPECT_EQ(v, c.value) << c.id;
    }
    int length = 0;
    const void* bytes = nullptr;
    EXPECT_FALSE(e.m_DataChunk.GetCharArray(1401, &length, &bytes)) << "no text without a window";
}

TEST_F(EditorTest, RecordCarriesPlaceColoursAndTextToAnotherEditor)
{
    CEditor a;
    Make(a, 1);
    std::string rtf = "{\\rtf1 Some {\\b bold} text\\par {\\brvlink\\protect link}{\\v\\protect  \\{code\\} }}";
    CMemoryBuffer b;
    b.Set(rtf.data(), static_cast<DWORD>(rtf.size()));
    a.SetTextBuffer(&b);
    // The place is set through the window only, so the 20, 30, 200, 100 read back from the record
    // must have been picked up from the window.
    a.MoveWindow(20, 30, 200, 100);
    a.m_crBackground = 0xC0C0C0;
    a.m_bTransparent = TRUE;
    a.m_bRuler = TRUE;
    // 1 stores the editor in its record and 0 loads it. This store comes before the link is added,
    // so the second one must bring the link count in 15006 to 1.
    a.UpdateDataChunk(1, FALSE);
    // The links go along with the text.
    a.m_Links.Add(std::make_unique<CFunctionAction>());
    a.UpdateDataChunk(1, FALSE);

    CEditor c;
    Make(c, 2);
    // The record is all that passes between the editors. The load that follows must rebuild text,
    // fields, window place and links from it.
    c.m_DataChunk = a.m_DataChunk;
    c.UpdateDataChunk(0, FALSE);
    EXPECT_EQ(Line(c, 0), "Some bold text");
    EXPECT_EQ(Block(c), Block(a));
    EXPECT_EQ(c.m_x, 20);
    EXPECT_EQ(c.m_y, 30);
    EXPECT_EQ(c.m_cx, 200);
    EXPECT_EQ(c.m_cy, 100);
    EXPECT_EQ(c.m_crBackground, 0xC0C0C0u);
    EXPECT_TRUE(c.m_bTransparent);
    EXPECT_TRUE(c.IsCommandChecked(680)) << "Writer mode shows the ruler the record asks for";
    CRect rc;
    c.GetWindowRect(&rc);
    host.ScreenToClient(&rc);
    // The far corner is the stored place plus the stored size: 20 + 200 = 220 and 30 + 100 = 130.
    EXPECT_EQ(rc, CRect(20, 30, 220, 130));
    TERFIELD f{};
    f.size = sizeof f;
    ASSERT_TRUE(GetTerField(c.GetSafeHwnd(), &f));
    EXPECT_EQ(f.bkColor, 0xC0C0C0u);
    EXPECT_EQ(f.linkStyle, 0x4203u);
    EXPECT_EQ(f.linkColor, 0x00FF00u);
    int links = 0;
    EXPECT_TRUE(c.m_DataChunk.GetInt(15006, links));
    EXPECT_EQ(links, 1);
    ASSERT_EQ(c.m_Links.GetSize(), 1);
    EXPECT_EQ(c.m_Links.GetAt(0)->m_Guid.GetText(), a.m_Links.GetAt(0)->m_Guid.GetText());
}

TEST_F(EditorTest, RecordWithoutTextOrVariablesChangesNothingItLacks)
{
    CEditor e;
    Make(e, 3);
    e.m_cx = 111;
    CDataChunk sparse;
    sparse.SetName("TERTEXT");
    // Only variable 0 is present, so m_x becomes 77 while m_cx, which the record lacks, must keep
    // the 111 set by hand.
    sparse.SetInt(0, 77);
    e.m_DataChunk = sparse;
    e.UpdateDataChunk(0, FALSE);
    EXPECT_EQ(e.m_x, 77);
    EXPECT_EQ(e.m_cx, 111);
    EXPECT_EQ(Line(e, 0), "") << "the default empty document";
    EXPECT_EQ(Line(e, 1), "<none>");
}

TEST_F(EditorTest, WithoutTextLeavesTheStoredTextAlone)
{
    CEditor e;
    Make(e, 4);
    std::string rtf = "{\\rtf1 first}";
    CMemoryBuffer b;
    b.Set(rtf.data(), static_cast<DWORD>(rtf.size()));
    e.SetTextBuffer(&b);
    e.UpdateDataChunk(1, FALSE);
    InsertTerText(e.GetSafeHwnd(), "changed ", 0, 0, FALSE);
    // TRUE asks for a store without the text, so 1401 must still hold "first" from the earlier
    // store although the window now has "changed " as well.
    e.UpdateDataChunk(1, TRUE);
    int length = 0;
    const void* bytes = nullptr;
    ASSERT_TRUE(e.m_DataChunk.GetCharArray(1401, &length, &bytes));
    std::string stored(static_cast<const char*>(bytes), static_cast<size_t>(length));
    EXPECT_NE(stored.find("first"), std::string::npos);
    EXPECT_EQ(stored.find("changed"), std::string::npos);
}

} // namespace
