/*
 * Checks the resource calls of the Windows API, from FindResource and LoadString to VerQueryValue,
 * against the data built into the program. The fixture registers that data once for its suite, and
 * the tests then follow the usual path of find, load, lock and inspect the bytes. Expected sizes,
 * texts and ids come from the program's real script and files, so a change to those resources can
 * require a change here. The dialog unit test at the end is plain arithmetic and doesn't use the
 * fixture.
 */
#include "platform/resources/Resources.h"

#include "platform/resources/EmbeddedFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Resources : public ::testing::Test {
protected:
    // The test framework runs this once before the first test of the suite, so the registered
    // resources are shared by the tests and must not be altered by one of them.
    static void SetUpTestSuite()
    {
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(std::string());
    }
};

TEST_F(Resources, EmbeddedScriptParses)
{
    // A separate script is parsed here, so an error in the embedded text fails this test by itself
    // instead of showing up as failed lookups.
    platform::ResourceScript script;
    std::string text;
    script.Parse("brevalincoursia.rc", [](const std::string& name, std::string& content) {
        const platform::EmbeddedFile* f = platform::FindEmbeddedFile(name.c_str());
        if (!f)
            return false;
        content.assign(reinterpret_cast<const char*>(f->data), f->size);
        return true;
    });
    EXPECT_FALSE(script.menus.empty());
    // Every file the script names is embedded.
    for (const auto& f : script.files) {
        const unsigned char* data = nullptr;
        size_t size = 0;
        // A resource whose bytes are written in the script has no file to look for. For the others
        // the path must match an embedded file, and it is printed on failure.
        EXPECT_TRUE(f.hasInlineData || platform::FindResourceFile(f.file, data, size)) << f.file;
    }
}

TEST_F(Resources, BitmapResourceIsThePackedDib)
{
    HRSRC h = FindResource(BrevalResourceModule(), "BKG_UL", RT_BITMAP);
    ASSERT_NE(h, nullptr);
    const auto* dib = static_cast<const unsigned char*>(LockResource(LoadResource(BrevalResourceModule(), h)));
    ASSERT_NE(dib, nullptr);
    DWORD size = SizeofResource(BrevalResourceModule(), h);
    const unsigned char* file = nullptr;
    size_t fileSize = 0;
    ASSERT_TRUE(platform::FindResourceFile("res/bkg_ul.bmp", file, fileSize));
    // A .bmp file begins with a 14-byte file header that a bitmap resource doesn't have, so the
    // resource is shorter by that much.
    EXPECT_EQ(size, fileSize - 14);
    // The information header comes first: 40 bytes, 41 x 41, 4 bits.
    DWORD headerSize, width, height;
    // The fields are copied out with memcpy because the byte pointer carries no promise of
    // alignment for a DWORD.
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    EXPECT_EQ(headerSize, 40u);
    EXPECT_EQ(width, 41u);
    EXPECT_EQ(height, 41u);
    // The bit count is a 16-bit field at offset 14 of the header, stored low byte first, so this
    // one byte holds the value 4.
    EXPECT_EQ(dib[14], 4);
    // Lower case names find the same resource.
    EXPECT_EQ(FindResource(nullptr, "bkg_ul", RT_BITMAP), h);
    EXPECT_EQ(FindResource(nullptr, "BKG_NOPE", RT_BITMAP), nullptr);
}

TEST_F(Resources, SkinPiecesHaveTheirSizes)
{
    struct Row {
        const char* name;
        int w, h;
    } rows[] = {{"BKG_TOP", 117, 40}, {"BKG_UR", 41, 41}, {"BKG_RT", 40, 108}, {"BKG_LR", 41, 41},
                {"BKG_BOT", 117, 40}, {"BKG_LL", 41, 41}, {"BKG_LFT", 40, 108}, {"BKG_UL", 41, 41},
                {"BKG_MID", 161, 158}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HRSRC h = FindResource(nullptr, r.name, RT_BITMAP);
        ASSERT_NE(h, nullptr);
        const auto* dib = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, h)));
        // Width and height are signed in the bitmap header. The positive heights expected here
        // mean that the rows are stored from the bottom up.
        int32_t w, hh;
        std::memcpy(&w, dib + 4, 4);
        std::memcpy(&hh, dib + 8, 4);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(hh, r.h);
        EXPECT_EQ(dib[14], 4);
    }
}

TEST_F(Resources, SoundsIconsAndCursorsByNameAndType)
{
    for (const char* name : {"BEEP", "CLICK"}) {
        HRSRC h = FindResource(nullptr, name, "WAVE");
        ASSERT_NE(h, nullptr) << name;
        const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, h)));
        EXPECT_EQ(std::memcmp(data, "RIFF", 4), 0);
        // In a RIFF file the four bytes after the tag hold a length, so the form name WAVE starts
        // at offset 8.
        EXPECT_EQ(std::memcmp(data + 8, "WAVE", 4), 0);
    }
    HRSRC icon = FindResource(nullptr, MAKEINTRESOURCE(135), RT_GROUP_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(135), RT_ICON), FindResource(nullptr, MAKEINTRESOURCE(135), RT_ICON));
    for (int id : {139, 276, 1040}) {
        HRSRC cur = FindResource(nullptr, MAKEINTRESOURCE(id), RT_CURSOR);
        ASSERT_NE(cur, nullptr) << id;
        const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, cur)));
        // The directory starts with a reserved 16-bit word, and the type follows at offset 2,
        // where 2 means cursor and 1 means icon.
        EXPECT_EQ(data[2], 2); // a cursor directory
    }
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(178), RT_DIALOG), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(135), RT_MENU), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(135), RT_TOOLBAR), nullptr);
}

TEST_F(Resources, StringsThroughCStringAndLoadString)
{
    CString s;
    ASSERT_TRUE(s.LoadString(AFX_IDS_APP_TITLE));
    EXPECT_EQ(s, "Brevalincoursia");
    ASSERT_TRUE(s.LoadString(32907));
    // One string holds both the status bar text and the tooltip, divided by the newline, so the
    // escape must have become a real line break.
    EXPECT_EQ(s, "Go to the next page.\nNext Page");
    ASSERT_TRUE(s.LoadString(AFX_IDP_PARSE_INT_RANGE));
    EXPECT_EQ(s, "Please enter an integer between %1 and %2.");
    EXPECT_FALSE(s.LoadString(4242));

    char buf[8];
    // The buffer size counts the terminating zero. Eight bytes leave room for seven characters,
    // the text is cut to fit, and the return value is the number copied without the zero.
    EXPECT_EQ(LoadString(nullptr, AFX_IDS_APP_TITLE, buf, sizeof buf), 7);
    EXPECT_STREQ(buf, "Brevali");
}

TEST_F(Resources, MainMenuAndAccelerators)
{
    const platform::MenuTemplate* m = platform::FindMenuTemplate(135);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 3u);
    EXPECT_EQ(m->items[0].text, "&File");
    EXPECT_EQ(m->items[2].items.back().text, "&About Mentora...");
    EXPECT_EQ(m->items[2].items.back().id, 57664u);
    const platform::AcceleratorTable* a = platform::FindAcceleratorTable(135);
    ASSERT_NE(a, nullptr);
    bool ctrlS = false;
    // The flags must be equal, not merely contain these two, so an entry that also needs Shift
    // doesn't count. The entry may stand anywhere in the table.
    for (const auto& e : a->entries)
        ctrlS |= e.key == 'S' && e.cmd == 57603 && e.fVirt == (platform::kFVirtKey | platform::kFControl);
    EXPECT_TRUE(ctrlS);
    const platform::ToolbarTemplate* t = platform::FindToolbarTemplate(135);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->buttonHeight, 15);
}

TEST_F(Resources, VersionInformation)
{
    HRSRC h = FindResource(nullptr, MAKEINTRESOURCE(1), RT_VERSION);
    ASSERT_NE(h, nullptr);
    DWORD size = SizeofResource(nullptr, h);
    // Callers copy the block, as they do from the platform's file reader.
    std::vector<unsigned char> copy(static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, h))),
                                    static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, h))) + size);
    void* p = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValue(copy.data(), "\\", &p, &len));
    EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, p, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    // The block key is written with a capital E here and a small one below. Both must be found, so
    // the case of the hex digits doesn't matter.
    ASSERT_TRUE(VerQueryValue(copy.data(), "\\StringFileInfo\\040904E4\\ProductName", &p, &len));
    EXPECT_STREQ(static_cast<const char*>(p), "Brevalincoursia");
    // The length counts the terminating zero: 15 letters and one more.
    EXPECT_EQ(len, 16u);
    ASSERT_TRUE(VerQueryValue(copy.data(), "\\StringFileInfo\\040904e4\\CompanyName", &p, &len));
    EXPECT_STREQ(static_cast<const char*>(p), "Veldran");
    ASSERT_TRUE(VerQueryValue(copy.data(), "\\VarFileInfo\\Translation", &p, &len));
    // One translation is a pair of 16-bit words, language and code page, which makes 4 bytes.
    EXPECT_EQ(len, 4u);
    EXPECT_FALSE(VerQueryValue(copy.data(), "\\StringFileInfo\\040904e4\\Nope", &p, &len));
}

// Horizontal units are scaled by 6/4 and vertical ones by 13/8. Negative values mirror the
// positive ones: -3 gives -4.5 and then -5, where rounding halves upwards would give -4.
TEST(DialogUnits, ConversionRoundsHalfAwayFromZero)
{
    struct Row {
        int units;
        int x, y;
    } rows[] = {
        {0, 0, 0}, {1, 2, 2},      // 1.5 -> 2; 1.625 -> 2
        {2, 3, 3},                 // 3; 3.25 -> 3
        {3, 5, 5},                 // 4.5 -> 5; 4.875 -> 5
        {4, 6, 7},                 // 6; 6.5 -> 7
        {5, 8, 8},                 // 7.5 -> 8; 8.125 -> 8
        {7, 11, 11},               // 10.5 -> 11; 11.375 -> 11
        {8, 12, 13}, {14, 21, 23}, // 22.75 -> 23
        {200, 300, 325}, {-1, -2, -2}, {-3, -5, -5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.units);
        EXPECT_EQ(platform::DialogUnitsToPixelsX(r.units), r.x);
        EXPECT_EQ(platform::DialogUnitsToPixelsY(r.units), r.y);
    }
    // Each edge is converted by itself: 7 gives 10.5 and then 11, 9 gives 14.625 and then 15, 37
    // gives 55.5 and then 56, and 17 gives 27.625 and then 28.
    RECT rc{7, 9, 37, 17};
    platform::MapDialogRect(rc);
    EXPECT_EQ(rc.left, 11);
    EXPECT_EQ(rc.top, 15);
    EXPECT_EQ(rc.right, 56);
    EXPECT_EQ(rc.bottom, 28);
    // A zero divisor gives -1 instead of a division fault, so callers can't tell it from a true
    // result of -1. With a negative divisor the rounding still goes away from zero: 5 / -2 is
    // -2.5, which becomes -3.
    EXPECT_EQ(platform::MulDiv(1, 1, 0), -1);
    EXPECT_EQ(platform::MulDiv(5, 1, -2), -3);
}

} // namespace
