// The author's road through Insert > File: interchange files (".KXF") made
// elsewhere, each in a folder of its own with its pictures beside it, read
// into the course one after another through the import dialog and the file
// dialog. Every medium a page names comes into the course under a name of
// its own where the course holds another file of that name; what a file
// names and does not bring is told once and left off its page. Each course
// is saved (and checked as a stranger reads it), then opened as a reader,
// who sees every picture as it was.
#include "tests/road/ui/AuthorRoad.h"

#include "exchange/CourseBuildSink.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TextFit.h"
#include "media/MediaElementKinds.h"
#include "store/model/Page.h"
#include "tests/support/WindowPixels.h"
#include "text/FunctionButtonElement.h"

#include <filesystem>
#include <regex>
#include <set>

namespace {

using namespace road;
namespace fs = std::filesystem;

std::string Fixture(const char* name)
{
    return std::string(ROAD_TEST_DATA) + "/imports/" + name;
}

bool IsColour(COLORREF c, int r, int g, int b)
{
    return std::abs(GetRValue(c) - r) < 40 && std::abs(GetGValue(c) - g) < 40 && std::abs(GetBValue(c) - b) < 40;
}

// A page of one picture, named as the author sees it in the book.
std::string PicturePage(const char* pageName, const char* media)
{
    return std::string("OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"") + pageName + "\";\n" +
           "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"" + media + "\";};\n};};};\n";
}

class ImportRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        course = user.file("Übungen/Kürs.QXC");
        fs::create_directories(user.file("Übungen"));
        // Made under a plain name, then given the author's.
        const std::string made = user.file("made.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(made, samplecourse::SampleSpec()));
        fs::rename(made, course);
    }

    // An interchange file written into a folder of its own below the
    // user's folder, with the pictures put beside it under their names.
    std::string Delivery(const std::string& folder, const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& pictures)
    {
        const std::string dir = user.file(folder);
        fs::create_directories(dir);
        for (const auto& [name, fixture] : pictures)
            fs::copy_file(Fixture(fixture.c_str()), dir + "/" + name);
        const std::string file = dir + "/Seite.kxf";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    CPage* Page() const { return View()->GetCurrentPage(); }
    std::string ShownPageName() const
    {
        return View()->GetCurrentBook()->GetPageName(View()->GetShownPageIndex()).GetString();
    }
    // The pictures of the shown page by the member they show.
    std::map<std::string, CImageElement*> Pictures() const
    {
        std::map<std::string, CImageElement*> byName;
        for (int i = 0; Page() && i < PAGE_MAX_IMAGES; ++i)
            if (auto* image = dynamic_cast<CImageElement*>(Page()->GetSlot(PageSlotTable::Images, i)))
                byName[image->GetImage().GetFileName().GetString()] = image;
        return byName;
    }
    // The colour in the middle of the picture as the page shows it.
    static COLORREF Middle(CImageElement* element)
    {
        CWnd* wnd = element ? element->GetElementWindow() : nullptr;
        if (!wnd)
            return CLR_INVALID;
        CRect rc;
        wnd->GetClientRect(&rc);
        const auto pixels = testpixels::DrawnPixels(*wnd, rc.Width(), rc.Height());
        return pixels.Empty() ? CLR_INVALID : pixels.At(pixels.width / 2, pixels.height / 2);
    }
    void ExpectPicture(const char* member, int r, int g, int b)
    {
        const auto pictures = Pictures();
        ASSERT_EQ(1u, pictures.size()) << ShownPageName();
        ASSERT_EQ(1u, pictures.count(member)) << pictures.begin()->first;
        EXPECT_TRUE(IsColour(Middle(pictures.at(member)), r, g, b)) << member << " on " << ShownPageName();
    }
    // Every medium a saved page names is in the course.
    void ExpectEveryMediumHeld()
    {
        const auto records = Records(platform::ProgramPath(course).GetString());
        ASSERT_FALSE(records.empty());
        for (const auto& [page, text] : PageRecords(platform::ProgramPath(course).GetString()))
            for (const std::string& name : NamedMedia(text))
                EXPECT_EQ(1u, records.count(name)) << page << " names " << name << ", which the course lacks";
    }
    // No picture reader or page load spoke up.
    void ExpectNoLoadComplaints()
    {
        for (const std::string& m : answers.messages) {
            EXPECT_EQ(std::string::npos, m.find("Cannot find")) << m;
            EXPECT_EQ(std::string::npos, m.find("Can't Load")) << m;
            EXPECT_EQ(std::string::npos, m.find("is not a valid")) << m;
        }
    }

    std::string course;
    CMediaElementKinds mediaKinds;
    CElementKindRegistration imageKind{
        PageElementKind{"IMAGE", PageSlotTable::Images,
                        [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                            return std::make_unique<CImageElement>(context);
                        },
                        nullptr}};
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};
};

// Two deliveries whose pages both show a "PHOTO.JPG", each its own picture,
// and a third whose "PHOTO.JPG" is the first one's again: the second gets a
// name of its own, the third shares the first, and each page shows its own
// picture, in Writer mode and to the reader of the saved course.
TEST_F(ImportRoad, TwoFilesWithAMediumOfTheSameNameKeepEachTheirOwn)
{
    const std::string red = Delivery("Lieferung Ä", PicturePage("Rot", "PHOTO.JPG"), {{"PHOTO.JPG", "RED.JPG"}});
    const std::string blue = Delivery("Lieferung Ö", PicturePage("Blau", "PHOTO.JPG"), {{"PHOTO.JPG", "BLUE.JPG"}});
    const std::string again =
        Delivery("Lieferung Ü", PicturePage("Wieder Rot", "PHOTO.JPG"), {{"PHOTO.JPG", "RED.JPG"}});
    Start(TRUE, course);
    answers.messages.clear(); // the word on the display size the course wants
    const int nPages = View()->GetCurrentBook()->GetPageCount();

    InsertFile(red);
    ASSERT_EQ("Rot", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    InsertFile(blue);
    ASSERT_EQ("Blau", ShownPageName());
    ExpectPicture("PHOTO(2).JPG", 0, 0, 255);
    InsertFile(again);
    ASSERT_EQ("Wieder Rot", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    ASSERT_EQ(nPages + 3, View()->GetCurrentBook()->GetPageCount());
    ASSERT_TRUE(Save());

    const auto saved = Records(platform::ProgramPath(course).GetString());
    ASSERT_EQ(1u, saved.count("PHOTO.JPG"));
    ASSERT_EQ(1u, saved.count("PHOTO(2).JPG"));
    EXPECT_EQ(0u, saved.count("PHOTO(3).JPG"));
    EXPECT_EQ(FileBytes(Fixture("RED.JPG")), saved.at("PHOTO.JPG"));
    EXPECT_EQ(FileBytes(Fixture("BLUE.JPG")), saved.at("PHOTO(2).JPG"));
    ExpectEveryMediumHeld();

    // The reader pages back from the end of the book.
    Quit();
    Reopen(course, FALSE);
    Command(ID_LAST_PAGE);
    ASSERT_EQ("Wieder Rot", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    Command(ID_PREV_PAGE);
    ASSERT_EQ("Blau", ShownPageName());
    ExpectPicture("PHOTO(2).JPG", 0, 0, 255);
    Command(ID_PREV_PAGE);
    ASSERT_EQ("Rot", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    ExpectNoLoadComplaints();
}

// A delivery that came without most of its media: the pictures, the
// button's face and the film it names and does not bring, one named outside
// its folder and one that is a link to a file elsewhere, are named in one
// message, and no picture reader speaks up. The page keeps what came (its
// picture, its button with its caption); the saved course names nothing it
// does not hold, and the reader sees the picture that came.
TEST_F(ImportRoad, AFileWithoutItsMediaIsToldOnceAndSavesNothingThatPointsNowhere)
{
    const std::string file =
        Delivery("Ohne Medien",
                 // Written as the program's own texts are (Windows-1252).
                 "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"L\xFC" "cke\";\n"
                 "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PHOTO.JPG\";};\n"
                 "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"GONE.JPG\";};\n"
                 "OBJECT:IMAGE{XPOS=300;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"../Fremd.jpg\";};\n"
                 "OBJECT:IMAGE{XPOS=400;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"LINK.JPG\";};\n"
                 "OBJECT:FCNBT{XPOS=40;YPOS=200;WIDTH=120;HEIGHT=40;IMAGE=\"FACE.BMP\";TEXT=\"Weiter\";};\n"
                 "OBJECT:VIDEO{XPOS=200;YPOS=200;WIDTH=160;HEIGHT=120;MEDIA=\"FILM.AVI\";};\n"
                 "};};};\n",
                 {{"PHOTO.JPG", "RED.JPG"}});
    fs::copy_file(Fixture("BLUE.JPG"), user.file("Fremd.jpg"));
    fs::create_symlink(user.file("Fremd.jpg"), user.file("Ohne Medien/LINK.JPG"));
    Start(TRUE, course);
    answers.messages.clear(); // the word on the display size the course wants
    const int nPages = View()->GetCurrentBook()->GetPageCount();

    InsertFile(file);
    ASSERT_EQ(1u, answers.messages.size());
    const std::string told = answers.messages.front();
    EXPECT_EQ(0u, told.rfind("These media files of the imported file were not found", 0)) << told;
    for (const char* name : {"\nGONE.JPG", "\n../Fremd.jpg (outside the folder)",
                             "\nLINK.JPG (a link, which is not followed)", "\nFACE.BMP", "\nFILM.AVI"})
        EXPECT_NE(std::string::npos, told.find(name)) << name << " in " << told;
    EXPECT_EQ(std::string::npos, told.find("PHOTO.JPG")) << told;
    ASSERT_EQ(nPages + 1, View()->GetCurrentBook()->GetPageCount());
    ASSERT_EQ("L\xFC" "cke", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    EXPECT_EQ(1, Page()->GetCount(PageSlotTable::Buttons));
    EXPECT_EQ(0, Page()->GetCount(PageSlotTable::Videos));
    ASSERT_TRUE(Save());

    const auto saved = Records(platform::ProgramPath(course).GetString());
    for (const char* name : {"GONE.JPG", "FACE.BMP", "FILM.AVI", "LINK.JPG", "Fremd.jpg"})
        EXPECT_EQ(0u, saved.count(name)) << name;
    for (const auto& [page, text] : PageRecords(platform::ProgramPath(course).GetString()))
        for (const char* name : {"GONE.JPG", "FACE.BMP", "FILM.AVI", "LINK.JPG", "Fremd.jpg"})
            EXPECT_FALSE(Contains(text, name)) << page << " names " << name;
    ExpectEveryMediumHeld();

    Quit();
    answers.messages.clear();
    Reopen(course, FALSE);
    Command(ID_LAST_PAGE);
    ASSERT_EQ("L\xFC" "cke", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
}


// A delivery whose page shows a picture too large to show (an 8000 x 8000
// CMYK JPEG made by ImageMagick, tests/images/data/big) and has it as a
// button's face too, beside a picture that shows: the big one is told once,
// as Insert > Image tells it, left off the page and off the button, and the
// course never holds its file. (It came into the course, onto the page as a
// grey element and onto the button, without a word at the import.)
TEST_F(ImportRoad, APictureTooLargeToShowIsToldOnceAndLeftOff)
{
    const std::string file =
        Delivery("Riesige Bilder",
                 "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"Riesig\";\n"
                 "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PHOTO.JPG\";};\n"
                 "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"RIESIG.JPG\";};\n"
                 "OBJECT:FCNBT{XPOS=40;YPOS=200;WIDTH=120;HEIGHT=40;IMAGE=\"RIESIG.JPG\";TEXT=\"Weiter\";};\n"
                 "};};};\n",
                 {{"PHOTO.JPG", "RED.JPG"}});
    fs::copy_file(std::string(IMAGES_TEST_DATA) + "/big/jpeg_cmyk_8000x8000_cut.jpg",
                  user.file("Riesige Bilder/RIESIG.JPG"));
    Start(TRUE, course);
    answers.messages.clear(); // the word on the display size the course wants

    InsertFile(file);
    int told = 0;
    for (const std::string& m : answers.messages)
        told += m.find("RIESIG.JPG") != std::string::npos && m.find("too large") != std::string::npos;
    EXPECT_EQ(1, told);
    EXPECT_EQ(1u, answers.messages.size()) << answers.messages.back();
    ASSERT_EQ("Riesig", ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);
    EXPECT_EQ(1, Page()->GetCount(PageSlotTable::Buttons));
    EXPECT_FALSE(CAppFile::SubFileExists(View()->GetDocumentStore(), "RIESIG.JPG"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(0u, Records(platform::ProgramPath(course).GetString()).count("RIESIG.JPG"));
    for (const auto& [page, text] : PageRecords(platform::ProgramPath(course).GetString()))
        EXPECT_FALSE(Contains(text, "RIESIG.JPG")) << page;
    ExpectEveryMediumHeld();
}

// A file whose page has a name of 200,000 characters and names a medium
// by 5 MB of characters: the import ends with its one message, which says
// the medium was not found in lines the screen shows; the page keeps its
// whole name, which the window's title shows cut.
// (The message's one line of 5 MB kept the program busy for nine minutes.)
TEST_F(ImportRoad, NamesOfMegabytesAreToldInLinesTheScreenShows)
{
    const std::string pageName = "Lang" + std::string(200000, 'e');
    const std::string media = std::string(5u << 20, 'M') + ".JPG";
    const std::string file =
        Delivery("Lange Namen",
                 "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"" + pageName + "\";\n" +
                     "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PHOTO.JPG\";};\n" +
                     "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"" + media + "\";};\n};};};\n",
                 {{"PHOTO.JPG", "RED.JPG"}});
    Start(TRUE, course);
    answers.messages.clear();
    const int nPages = View()->GetCurrentBook()->GetPageCount();

    // The import's log shows its lines cut as well (a list lays out each
    // line whole).
    int nLogLines = 0, nCut = 0;
    InsertFile(file, [&] {
        CListBox* log = CCourseBuildSink::GetLogListBox();
        ASSERT_NE(nullptr, log);
        nLogLines = log->GetCount();
        for (int i = 0; i < nLogLines; ++i) {
            CString line;
            log->GetText(i, line);
            EXPECT_LE(line.GetLength(), 1000) << i;
            nCut += line.GetLength() > 0 && line[line.GetLength() - 1] == '\x85' ? 1 : 0;
        }
    });
    EXPECT_GT(nLogLines, 5);
    EXPECT_GE(nCut, 1);
    ASSERT_EQ(1u, answers.messages.size());
    const std::string told = answers.messages.front();
    EXPECT_EQ(0u, told.rfind("These media files of the imported file were not found", 0)) << told.substr(0, 200);
    EXPECT_NE(std::string::npos, told.find("\nMMMM")) << told.substr(0, 200);
    // The box shows it in lines the screen holds.
    const std::string shown = platform::FitMessageToScreen(told.c_str(), 16, 200).GetString();
    EXPECT_EQ(0u, shown.rfind("These media files of the imported file were not found", 0)) << shown.substr(0, 200);
    EXPECT_NE(std::string::npos, shown.find("\nMMMM"));
    EXPECT_NE(std::string::npos, shown.find('\x85'));
    EXPECT_LT(shown.size(), 64u * 1024);
    ASSERT_EQ(nPages + 1, View()->GetCurrentBook()->GetPageCount());
    EXPECT_EQ(pageName, ShownPageName());
    ExpectPicture("PHOTO.JPG", 255, 0, 0);

    CString title;
    Frame()->GetWindowText(title);
    EXPECT_LT(title.GetLength(), 400) << title.Left(200).GetString();
    EXPECT_NE(-1, title.Find("Lange")) << title.Left(200).GetString();
}

} // namespace
