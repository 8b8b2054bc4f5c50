// Pictures that come into a text box with a text from outside: an RTF file
// taken in by Text > Import or dropped on the page, HTML pasted with Ctrl+V.
// They keep the rule every picture of a page keeps: one too large to show
// is told once and left out while the rest comes in, nothing of it is
// written; one that fits comes in and stays in the course. A pasted HTML
// page brings only the pictures it carries: a picture it names by a file
// is not read.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/Page.h"

#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

using namespace road;

std::string Fixture(const std::string& name)
{
    return std::string(RICHTEXT_TEST_DATA) + "/" + name;
}

// The pictures an RTF document holds.
int PicturesIn(const std::string& rtf)
{
    int n = 0;
    for (size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1))
        ++n;
    return n;
}

std::string Rtf(HWND hWnd)
{
    DWORD size = 0;
    HGLOBAL block = GetTerBuffer(hWnd, &size);
    if (!block)
        return std::string();
    std::string rtf(static_cast<const char*>(GlobalLock(block)), size);
    GlobalUnlock(block);
    GlobalFree(block);
    return rtf;
}

// What another program puts on the desktop's clipboard when it copies HTML.
void PutHtmlOnClipboard(HWND hOwner, const std::string& html)
{
    ASSERT_TRUE(OpenClipboard(hOwner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, html.size());
    std::memcpy(GlobalLock(block), html.data(), html.size());
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(RegisterClipboardFormat("text/html"), block), nullptr);
    CloseClipboard();
}

class TextPictures : public AuthorRoad {
protected:
    // A new course saved in the author's folder "Übungen", on its page.
    void StartOnNewPage()
    {
        std::filesystem::create_directories(user.file("Übungen"));
        path = user.file("Übungen/Kürs.QXC");
        Start(TRUE);
        NewCourse();
        ASSERT_TRUE(SaveAs(platform::ProgramPath(path).GetString()));
    }
    CPage* Page() const { return View()->GetCurrentPage(); }
    int TextBoxes() const { return Page()->GetCount(PageSlotTable::Editors); }
    HWND TextWindow(int i) const
    {
        return Page()->GetSlot(PageSlotTable::Editors, i)->GetElementWindow()->GetSafeHwnd();
    }
    // A copy of a fixture in the author's folder, as the system names it.
    std::string Copy(const std::string& name)
    {
        const std::string copy = user.file("Übungen/" + name);
        if (!std::filesystem::exists(copy))
            std::filesystem::copy_file(Fixture(name), copy);
        return copy;
    }
    int ToldTooLarge() const
    {
        int n = 0;
        for (const std::string& m : answers.messages)
            n += Contains(m, "too large");
        return n;
    }

    std::string path;
};

// Each road into a new text box of one page, with a too large picture (a
// 7500 x 7500 PNG beside a small one, a 7500 x 7500 CMYK JPEG: 225 MB each
// in the box; the second of two 4600 x 4600 PNGs, 85 MB each, that do not
// fit together) and with one that fits: Text > Import of RTF files pandoc
// wrote, an RTF file dropped on the page, Ctrl+V of HTML pandoc wrote with
// its pictures inline. The too large picture is told once (naming the file
// it came in) and left out, the text and the small picture come in; the
// saved course holds what came in, nothing more. Ctrl+V of HTML naming the
// pictures by their files (as a page copied from a browser does) brings
// neither in: no file is read. (Before, no picture was told; the RTF
// reader decoded each whole; the pasted HTML's files were read and the
// small one kept in the course; the two 4600 x 4600 pictures were both
// decoded and kept.)
TEST_F(TextPictures, APictureTooLargeIsToldAndLeftOutOnEveryRoadAndOneThatFitsComesIn)
{
    enum class Road { Import, Drop, PasteHtml };
    struct Case {
        Road road;
        const char* file;   // the fixture, or the picture an HTML page names
        bool namesFile;     // the HTML names the picture by its file
        int told;           // messages saying "too large"
        int pictures;       // pictures the box holds after
        const char* before; // text before and after the pictures (UTF-8)
        const char* after;
    };
    const Case cases[] = {
        {Road::Import, "bilder-gross.rtf", false, 1, 1, "Vor dem großen Bild", "nach dem kleinen Bild"},
        {Road::Import, "bilder-cmyk.rtf", false, 1, 0, "Vor dem CMYK-Bild", "Nach dem CMYK-Bild"},
        {Road::Import, "bilder-zwei.rtf", false, 1, 1, "Das erste Bild", "Ende"},
        {Road::Import, "bilder-klein.rtf", false, 0, 1, "Ein kleines Bild", "passt"},
        {Road::Drop, "bilder-gross.rtf", false, 1, 1, "Vor dem großen Bild", "nach dem kleinen Bild"},
        {Road::Drop, "bilder-klein.rtf", false, 0, 1, "Ein kleines Bild", "passt"},
        {Road::PasteHtml, "bilder-gross.html", false, 1, 1, "Vor dem großen Bild", "nach dem kleinen Bild"},
        {Road::PasteHtml, "bilder-cmyk.html", false, 1, 0, "Vor dem CMYK-Bild", "Nach dem CMYK-Bild"},
        {Road::PasteHtml, "bilder-zwei.html", false, 1, 1, "Das erste Bild", "Ende"},
        {Road::PasteHtml, "bilder-klein.html", false, 0, 1, "Ein kleines Bild", "passt"},
        {Road::PasteHtml, "bild-gross.png", true, 0, 0, "Vorher", "nachher"},
        {Road::PasteHtml, "bild-klein.png", true, 0, 0, "Vorher", "nachher"},
    };
    StartOnNewPage();
    int drops = 0;
    std::vector<int> expected;
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.road == Road::Import ? " imported" : c.road == Road::Drop ? " dropped" : " pasted"));
        const std::string file = Copy(c.file);
        const int boxes = TextBoxes();
        answers.messages.clear();
        HWND hText = nullptr;
        switch (c.road) {
        case Road::Import:
            hText = AddTextBox();
            ASSERT_NE(hText, nullptr);
            answers.files.push_back(platform::ProgramPath(file).GetString());
            Command(ID_IMPORT_RTF);
            EXPECT_TRUE(answers.files.empty()) << "no file dialog";
            break;
        case Road::Drop:
            // On the bare right of the page, clear of the boxes placed so far.
            EXPECT_TRUE(platform::SimulateFileDrop(View()->GetSafeHwnd(), {platform::ProgramPath(file)},
                                                   POINT{640, 40 + 280 * drops++}));
            AfxPumpPendingMessages();
            ASSERT_EQ(TextBoxes(), boxes + 1);
            hText = TextWindow(boxes);
            break;
        case Road::PasteHtml: {
            hText = AddTextBox();
            ASSERT_NE(hText, nullptr);
            std::string html = FileBytes(file);
            if (c.namesFile) {
                // The address a browser gives a picture of a page on the disk.
                std::string address = "file://";
                for (unsigned char ch : std::filesystem::absolute(file).string()) {
                    static const char digits[] = "0123456789ABCDEF";
                    if (std::isalnum(ch) || ch == '/' || ch == '.' || ch == '-' || ch == '_') {
                        address += static_cast<char>(ch);
                    } else {
                        address += '%';
                        address += digits[ch >> 4];
                        address += digits[ch & 15];
                    }
                }
                html = "<html><body><p>Vorher <img src=\"" + address + "\" width=\"40\" height=\"40\"> nachher</p>" +
                       "</body></html>";
            }
            PutHtmlOnClipboard(hText, html);
            Press(hText, POINT{20, 20});
            CtrlKey(hText, 'V');
            break;
        }
        }
        EXPECT_EQ(ToldTooLarge(), c.told);
        if (c.told && c.road != Road::PasteHtml) {
            EXPECT_TRUE(Contains(answers.messages.front(), c.file)) << answers.messages.front();
        }
        EXPECT_FALSE(answers.Saw("Error: Can't import"));
        EXPECT_EQ(PicturesIn(Rtf(hText)), c.pictures);
        const std::string shown = platform::ToUtf8(ShownText(hText).c_str());
        EXPECT_TRUE(Contains(shown, c.before)) << shown;
        EXPECT_TRUE(Contains(shown, c.after)) << shown;
        expected.push_back(c.pictures);
        texts.push_back(c.after);
    }
    ASSERT_TRUE(Save());
    Quit();
    Reopen(path);
    ASSERT_EQ(TextBoxes(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        const HWND hText = TextWindow(static_cast<int>(i));
        EXPECT_EQ(PicturesIn(Rtf(hText)), expected[i]);
        EXPECT_TRUE(Contains(platform::ToUtf8(ShownText(hText).c_str()), texts[i]));
    }
}

} // namespace
