/*
 * Checks the clipboard by putting data on it under one window and taking it off under another, for
 * text, pictures and formats registered by name. Each exchange follows the same order: open,
 * empty, set, close, then open again from the other window and read. A block that has been set
 * belongs to the clipboard, so the tests free neither it nor the handles they read back. Small
 * helpers build the blocks and turn what comes back into strings or pixel colours that can be
 * compared.
 */
#include "platform/ui/Clipboard.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Wnd.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The clipboard is shared by the whole process, so state can pass from one test to the next; the
// tests that put data on it therefore empty it first. The owner window puts and the other window
// takes.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    }
    // A failed ASSERT leaves a test at once, possibly with the clipboard open, and the next test
    // could then not open it. When it is already closed the call just returns FALSE.
    void TearDown() override { CloseClipboard(); }

    static HGLOBAL TextBlock(const std::string& bytes)
    {
        // GHND fills the block with zeros, so the one extra byte already ends the text and only
        // the characters need copying.
        HGLOBAL h = GlobalAlloc(GHND, bytes.size() + 1);
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    }
    static std::string BlockText(HANDLE h)
    {
        const char* p = static_cast<const char*>(GlobalLock(h));
        // The search for the end stops at the size of the block, so text without a terminating
        // zero is not read past its end. A block that cannot be locked gives an empty string.
        std::string s = p ? std::string(p, strnlen(p, GlobalSize(h))) : std::string();
        GlobalUnlock(h);
        return s;
    }
    // A 2 x 2 24-bit bottom-up DIB: red, green on the top row; blue, white below.
    static HGLOBAL SmallDib()
    {
        // DIB rows are padded to four bytes: two pixels of three bytes make 6, rounded up to 8.
        // With the 40-byte header the block is 40 + 2 * 8 = 56 bytes.
        const DWORD row = DibRowBytes(2, 24);
        HGLOBAL h = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 2 * row);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        BITMAPINFOHEADER bih{};
        bih.biSize = sizeof bih;
        bih.biWidth = 2;
        // A positive height means that the bottom row is stored first, so blue and white lie at
        // offset 40 and red and green at 48. The two padding bytes of each row stay zero from
        // GHND.
        bih.biHeight = 2;
        bih.biPlanes = 1;
        bih.biBitCount = 24;
        std::memcpy(p, &bih, sizeof bih);
        const unsigned char bottom[] = {255, 0, 0, 255, 255, 255}; // blue, white (B, G, R)
        const unsigned char top[] = {0, 0, 255, 0, 255, 0};        // red, green
        std::memcpy(p + sizeof bih, bottom, sizeof bottom);
        std::memcpy(p + sizeof bih + row, top, sizeof top);
        GlobalUnlock(h);
        return h;
    }
    // Reads the colours from the top row down, left to right. The bitmap remains the caller's: it
    // is selected out again before the DC is deleted, which also leaves it free to be selected
    // elsewhere.
    static std::vector<COLORREF> Pixels(HBITMAP bmp, int w, int h)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        std::vector<COLORREF> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteDC(dc);
        return out;
    }

    CWnd owner;
    CWnd other;
};

TEST_F(ClipboardTest, TextRoundTripKeepsCodePageBytesAndLineEnds)
{
    // The literal is split after \x80 because a hex escape takes in every hex digit that follows,
    // and the 5 would become part of it. The bytes E9 and 80 are above ASCII and must come back
    // unchanged.
    const std::string text = "Line one\r\nCaf\xE9 costs \x80" "5\r\nend";
    ASSERT_TRUE(OpenClipboard(owner.GetSafeHwnd()));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_TEXT, TextBlock(text)), nullptr);
    ASSERT_TRUE(CloseClipboard());

    // Asking whether a format is there does not need the clipboard to be open; only reading the
    // data does.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(other.GetSafeHwnd()));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(BlockText(h), text);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    CloseClipboard();
}

TEST_F(ClipboardTest, OnlyTheOpeningWindowUsesTheClipboard)
{
    // Closed: nothing goes on or comes off, and the data is not leaked.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, TextBlock("lost")), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(owner.GetSafeHwnd()));
    EXPECT_EQ(GetOpenClipboardWindow(), owner.GetSafeHwnd());
    // While one window has the clipboard open, a second one is refused. It gets its turn after
    // CloseClipboard, and the data put by the first is still there.
    EXPECT_FALSE(OpenClipboard(other.GetSafeHwnd()));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    SetClipboardData(CF_TEXT, TextBlock("kept"));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    ASSERT_TRUE(OpenClipboard(other.GetSafeHwnd()));
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), "kept");
    // Emptying removes it for everyone.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
}

TEST_F(ClipboardTest, PicturesComeBackInEitherForm)
{
    // In reading order, top row first, although the DIB stores the bottom row first. A picture
    // turned upside down on the way would start with blue.
    const std::vector<COLORREF> expected = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    struct Case {
        const char* name;
        UINT format;
    } cases[] = {{"dib", CF_DIB}, {"bitmap", CF_BITMAP}};
    // Each round puts the picture on in one form only, yet both forms must be listed and readable,
    // so the other one has to be made from it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE data = SmallDib();
        if (c.format == CF_BITMAP) {
            // The same picture as a bitmap handle.
            HGLOBAL dib = static_cast<HGLOBAL>(data);
            auto* bits = static_cast<unsigned char*>(GlobalLock(dib));
            auto* info = reinterpret_cast<BITMAPINFO*>(bits);
            // CreateDIBitmap copies the pixels, so the block can be freed straight after. They
            // begin right behind the header because a 24-bit DIB has no colour table.
            data = CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, bits + sizeof(BITMAPINFOHEADER), info,
                                  DIB_RGB_COLORS);
            GlobalUnlock(dib);
            GlobalFree(dib);
            ASSERT_NE(data, nullptr);
        }
        ASSERT_TRUE(OpenClipboard(owner.GetSafeHwnd()));
        EmptyClipboard();
        EXPECT_NE(SetClipboardData(c.format, data), nullptr);
        CloseClipboard();
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));

        ASSERT_TRUE(OpenClipboard(other.GetSafeHwnd()));
        auto bmp = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(Pixels(bmp, 2, 2), expected);

        HANDLE dib = GetClipboardData(CF_DIB);
        ASSERT_NE(dib, nullptr);
        const auto* packed = static_cast<const unsigned char*>(GlobalLock(dib));
        // The block is checked against its real size before the header is copied out and used to
        // find the pixels.
        ASSERT_TRUE(platform::CheckPackedDib(packed, GlobalSize(dib)));
        BITMAPINFOHEADER bih;
        std::memcpy(&bih, packed, sizeof bih);
        EXPECT_EQ(bih.biWidth, 2);
        EXPECT_EQ(bih.biHeight, 2);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(packed);
        // The DIB that comes back need not have the layout that was put on, so the start of the
        // pixels is worked out from its own header, colour table included.
        HBITMAP back = CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT,
                                      packed + platform::DibHeaderAndColorsSize(&bih), info, DIB_RGB_COLORS);
        GlobalUnlock(dib);
        EXPECT_EQ(Pixels(back, 2, 2), expected);
        // This bitmap was made here and is deleted here, unlike bmp, which still belongs to the
        // clipboard.
        DeleteObject(back);
        EXPECT_EQ(GetClipboardData(CF_PALETTE), nullptr);
        CloseClipboard();
    }
}

TEST_F(ClipboardTest, TextAndPictureTogether)
{
    ASSERT_TRUE(OpenClipboard(owner.GetSafeHwnd()));
    EmptyClipboard();
    // Both formats are set within one opening, after a single EmptyClipboard. Emptying between the
    // two would take the caption off again.
    SetClipboardData(CF_TEXT, TextBlock("caption"));
    SetClipboardData(CF_DIB, SmallDib());
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(other.GetSafeHwnd()));
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), "caption");
    CloseClipboard();
}

// A format of the desktop's by its name: one number a name, the bytes as
// they were put, beside the text; emptying the clipboard takes them off.
TEST_F(ClipboardTest, FormatsByNameCarryTheirBytesBesideTheText)
{
    const UINT html = RegisterClipboardFormat("text/html");
    EXPECT_GE(html, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("text/html"), html);
    EXPECT_NE(RegisterClipboardFormat("text/markdown"), html);
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    // Split before the e, which is a hex digit and would otherwise join the escape. The page is 14
    // bytes long, as each of the two letters outside ASCII takes two bytes in UTF-8.
    const std::string page = "<p>Gr\xC3\xBC\xC3\x9F" "e</p>";
    ASSERT_TRUE(OpenClipboard(owner.GetSafeHwnd()));
    EmptyClipboard();
    // No byte is added for a terminator: the reader takes GlobalSize as the length, so a larger
    // block would make the strings differ.
    HGLOBAL block = GlobalAlloc(GHND, page.size());
    std::memcpy(GlobalLock(block), page.data(), page.size());
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(html, block), nullptr);
    SetClipboardData(CF_TEXT, TextBlock("Gruesse"));
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(html));
    EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("text/markdown")));
    ASSERT_TRUE(OpenClipboard(other.GetSafeHwnd()));
    HANDLE got = GetClipboardData(html);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(got)), GlobalSize(got)), page);
    GlobalUnlock(got);
    EXPECT_EQ(BlockText(GetClipboardData(CF_TEXT)), "Gruesse");
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(html));
}

TEST_F(ClipboardTest, DamagedDibIsRefused)
{
    // Twenty bytes cannot even hold the 40-byte header, and the size field reads 0x7F7F7F7F. The
    // block must be turned down when it is set, with the format not listed afterwards.
    HGLOBAL h = GlobalAlloc(GHND, 20);
    std::memset(GlobalLock(h), 0x7F, 20);
    GlobalUnlock(h);
    ASSERT_TRUE(OpenClipboard(owner.GetSafeHwnd()));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_DIB, h), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    CloseClipboard();
}

} // namespace
