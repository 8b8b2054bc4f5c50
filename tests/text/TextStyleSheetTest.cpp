// The style sheet and its file.
#include "platform/gdi/GuiInit.h"
#include "platform/richtext/TerKit.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"
#include "text/Ter.h"
#include "text/TextStyleSheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks the kit's style sheet and its file. Tests put fixed-size records into a temporary file,
// construct a CTextStyleSheet on it, and ask the kit for the count and the names. The kit's styles
// are reached without a sheet object and outlast it, so a test begins by loading or resetting them
// and may still count them after the sheet is gone. Destroying a sheet writes its file unless
// m_bSaveOnDestroy is cleared, which the tests do where no write-back is wanted. The last two
// tests take styles from an editor window instead.
std::string Record(const char* name, int kind, bool inUse = true)
{
    std::string r(TERSTYLE_SIZE, '\0');
    r[0] = inUse ? 1 : 0;
    // The name starts at byte 4 and the kind sits at byte 68, which leaves 64 bytes. The record is
    // zero-filled beforehand, so a shorter name is already terminated.
    std::memcpy(&r[4], name, std::strlen(name));
    r[68] = static_cast<char>(kind);
    return r;
}

void WriteFile(const std::string& path, const std::string& data)
{
    // Binary mode keeps the record bytes unchanged, and the temporary stream closes at the end of
    // the statement, so the file is complete before a sheet opens it.
    std::ofstream(path, std::ios::binary) << data;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string NameAt(int i)
{
    BYTE r[TERSTYLE_SIZE];
    if (!GetTerStyle(i, r))
        return "<none>";
    return std::string(reinterpret_cast<const char*>(r + 4));
}

class TextStyleSheetTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

TEST_F(TextStyleSheetTest, FileOfTwoRecordsLoadsTwoStyles)
{
    std::string path = dir.file("two.sty");
    // One name is the beginning of the other, which makes a lookup that compares only a prefix
    // show up: "Head" has to be found, "He" must not.
    WriteFile(path, Record("Head", TERSTYLE_PARA) + Record("Heading", TERSTYLE_CHAR));
    CTextStyleSheet sheet(path.c_str());
    sheet.m_bSaveOnDestroy = FALSE;
    ASSERT_EQ(GetTerStyleCount(), 2);
    EXPECT_EQ(NameAt(0), "Head");
    EXPECT_EQ(NameAt(1), "Heading");
    EXPECT_TRUE(CTextStyleSheet::HasStyle("Head"));
    EXPECT_FALSE(CTextStyleSheet::HasStyle("He"));
}

TEST_F(TextStyleSheetTest, EmptyFileEmptiesTheSheetAndMissingFileIsCreated)
{
    std::string full = dir.file("full.sty");
    WriteFile(full, Record("A", TERSTYLE_PARA));
    { CTextStyleSheet s(full.c_str()); s.m_bSaveOnDestroy = FALSE; }
    // One style is loaded first; otherwise the count of 0 after the empty file would prove
    // nothing.
    ASSERT_EQ(GetTerStyleCount(), 1);
    std::string empty = dir.file("empty.sty");
    WriteFile(empty, "");
    { CTextStyleSheet s(empty.c_str()); s.m_bSaveOnDestroy = FALSE; }
    EXPECT_EQ(GetTerStyleCount(), 0);
    std::string missing = dir.file("missing.sty");
    { CTextStyleSheet s(missing.c_str()); s.m_bSaveOnDestroy = FALSE; }
    EXPECT_EQ(GetTerStyleCount(), 0);
    // Saving on destruction was off, so the file can only have come from opening the sheet.
    EXPECT_TRUE(std::ifstream(missing).good());
}

TEST_F(TextStyleSheetTest, StylesNotInUseAreNotSaved)
{
    std::string path = dir.file("use.sty");
    WriteFile(path, Record("Kept", TERSTYLE_PARA) + Record("Dropped", TERSTYLE_PARA, false) +
                        Record("Also", TERSTYLE_CHAR));
    {
        CTextStyleSheet sheet(path.c_str()); // saves on destruction
        // The record not in use still counts while loaded; it is dropped only when the sheet is
        // saved.
        EXPECT_EQ(GetTerStyleCount(), 3);
    }
    // Compared byte for byte: the two remaining records keep their order and close up over the
    // gap.
    EXPECT_EQ(ReadFile(path), Record("Kept", TERSTYLE_PARA) + Record("Also", TERSTYLE_CHAR));
    CTextStyleSheet again(path.c_str());
    again.m_bSaveOnDestroy = FALSE;
    EXPECT_EQ(GetTerStyleCount(), 2);
}

TEST_F(TextStyleSheetTest, SheetHoldsAtMost225Styles)
{
    std::string path = dir.file("big.sty");
    std::string data;
    for (int i = 0; i < 230; ++i)
        data += Record(("S" + std::to_string(i)).c_str(), TERSTYLE_PARA);
    // Seven stray bytes, less than a record, at the end of a file that already holds five records
    // too many.
    data += "partial";
    WriteFile(path, data);
    CTextStyleSheet sheet(path.c_str());
    sheet.m_bSaveOnDestroy = FALSE;
    EXPECT_EQ(GetTerStyleCount(), TERSTYLE_MAX);
    // With 225 places, the records S0 to S224 fit, so index 224 is the last and S225 to S229 are
    // left out.
    EXPECT_EQ(NameAt(224), "S224");
    EXPECT_FALSE(sheet.Load(path.c_str())) << "reported as not all loaded";
}

TEST_F(TextStyleSheetTest, UnterminatedNamesStayInTheirField)
{
    std::string path = dir.file("names.sty");
    std::string r = Record("", TERSTYLE_PARA);
    // Fills 100 bytes, 4 to 103: the whole name field, the kind at 68 and what follows it. No zero
    // is left to end the name.
    std::memset(&r[4], 'N', 64 + 4 + 32);
    WriteFile(path, r);
    CTextStyleSheet sheet(path.c_str());
    sheet.m_bSaveOnDestroy = FALSE;
    // 63 of the field's 64 bytes are kept as name, the last one being needed for the terminator.
    EXPECT_EQ(NameAt(0), std::string(63, 'N'));
}

TEST_F(TextStyleSheetTest, SheetFromAWindowTakesItsDocumentStylesOnce)
{
    platform::EnsureGuiApplication();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CTer ter;
    ASSERT_TRUE(ter.Create(0, CRect(0, 0, 200, 100), &host, 1));
    // Three styles, two of them called Title: a paragraph style, a character style, then the
    // repeated name. The sheet has to end up with two, in document order.
    std::string rtf = "{\\rtf1{\\stylesheet{\\s1\\qc\\b Title;}{\\*\\cs2\\i Quote;}{\\s3 Title;}}text}";
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, rtf.size());
    std::memcpy(GlobalLock(g), rtf.data(), rtf.size());
    // Unlocked before the handle is passed on. The size goes along separately because the block
    // has no terminating zero.
    GlobalUnlock(g);
    ter.SetBuffer(g, static_cast<DWORD>(rtf.size()), nullptr, TRUE);
    CTextStyleSheet sheet(&ter);
    EXPECT_TRUE(sheet.m_bSaveOnDestroy);
    ASSERT_EQ(GetTerStyleCount(), 2);
    EXPECT_EQ(NameAt(0), "Title");
    EXPECT_EQ(NameAt(1), "Quote");
    BYTE r[TERSTYLE_SIZE];
    GetTerStyle(0, r);
    EXPECT_EQ(r[68], TERSTYLE_PARA);
    GetTerStyle(1, r);
    EXPECT_EQ(r[68], TERSTYLE_CHAR);

    // A sheet style applied to the selection.
    SelectTerRange(ter.GetSafeHwnd(), 0, 0, 0, 4, FALSE);
    // Style 0 is Title, put on the four characters of "text"; the state of command 657 shows that
    // the formatting arrived.
    ASSERT_TRUE(ApplyTerStyle(ter.GetSafeHwnd(), 0));
    EXPECT_EQ(GetTerCommandCheck(ter.GetSafeHwnd(), 657), TERCMD_CHECKED);
}

TEST_F(TextStyleSheetTest, NewStyleAddsTheEditorsStyleOnceByName)
{
    platform::EnsureGuiApplication();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CTer ter;
    ASSERT_TRUE(ter.Create(0, CRect(0, 0, 200, 100), &host, 1));
    // Starts from an empty sheet, since styles loaded by an earlier test would otherwise spoil the
    // counts below.
    NewTerStyleSheet(TERSTYLE_MAX);
    // Builds a dialog step that plays the user: it fills in the name and the kind, then answers
    // OK. At most size - 1 characters are copied, so the last byte of the name field is left
    // untouched.
    auto named = [](const char* name) {
        return [name](platform::ModalStep& step) -> std::optional<int> {
            auto* edit = static_cast<TERSTYLEEDIT*>(step.window);
            std::strncpy(edit->name, name, sizeof edit->name - 1);
            edit->kind = TERSTYLE_CHAR;
            return IDOK;
        };
    };
    {
        // Each script lives in its own block, so it is gone before the next one is set up.
        testsupport::ModalScript script;
        script.ExpectDialog(0, named("Emphasis"));
        EXPECT_TRUE(CTextStyleSheet::NewStyle(&ter));
        EXPECT_TRUE(script.Done());
    }
    ASSERT_EQ(GetTerStyleCount(), 1);
    EXPECT_EQ(NameAt(0), "Emphasis");
    BYTE r[TERSTYLE_SIZE];
    GetTerStyle(0, r);
    EXPECT_EQ(r[68], TERSTYLE_CHAR);
    {
        testsupport::ModalScript script;
        // The same name again: the dialog is confirmed, the message box refuses it, and NewStyle
        // returns FALSE with the count still at 1.
        script.ExpectDialog(0, named("Emphasis")).ExpectMessageBox("Style Name already chosen", IDOK);
        EXPECT_FALSE(CTextStyleSheet::NewStyle(&ter));
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(GetTerStyleCount(), 1);
    {
        testsupport::ModalScript script;
        script.ExpectDialog(0, [](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
        EXPECT_FALSE(CTextStyleSheet::NewStyle(&ter));
    }
    EXPECT_EQ(GetTerStyleCount(), 1);
    // With no editor the call fails at once; no script is active here to answer a dialog.
    EXPECT_FALSE(CTextStyleSheet::NewStyle(nullptr));
}

} // namespace
