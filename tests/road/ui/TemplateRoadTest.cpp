// The author's road through Page > Template: templates of the author's own
// group "Vorlagen Ä" that name pictures and a film beside them, and the page
// layouts that come with the program. Each template is picked in the
// template manager with the mouse (its group, its picture, OK); the page
// shows the template's media, the saved course holds every medium its pages
// name, and the course opened again shows them too. A medium the template
// names but does not bring is named in one message and left off the page.
#include "tests/road/ui/AuthorRoad.h"

#include "exchange/TemplateManagerPage.h"
#include "foundation/RegistrySettings.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "media/MciElement.h"
#include "media/MediaElementKinds.h"
#include "platform/media/AudioOut.h"
#include "platform/core/Path.h"
#include "platform/media/MediaDevice.h"
#include "platform/ui/SimulatedInput.h"
#include "questions/QuestionElement.h"
#include "resources/ids/MediaChooser.h"
#include "resources/ids/SlideDialogs.h"
#include "resources/resource.h"
#include "shell/ProgramSetup.h"
#include "store/model/Page.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/FileFaults.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/StrictModalHook.h"
#include "tests/support/FilmHue.h"
#include "tests/support/RunEvents.h"
#include "tests/support/TimerHand.h"
#include "tests/support/WindowPixels.h"
#include "tools/samplecourse/TemplateGroup.h"

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>

namespace {

using namespace road;
namespace fs = std::filesystem;

// The group's name as its "GROUP.DAT" gives it (the program's texts are
// Windows-1252) and its folder on the disk.
const char kGroupName[] = "Vorlagen \xC4";
const char kGroupFolder[] = "Vorlagen Ä";

std::string RoadFixture(const char* name)
{
    return std::string(ROAD_TEST_DATA) + "/templates/" + name;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool IsColour(COLORREF c, int r, int g, int b)
{
    return std::abs(GetRValue(c) - r) < 40 && std::abs(GetGValue(c) - g) < 40 && std::abs(GetBValue(c) - b) < 40;
}

class TemplateRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        platform::UseSilentAudioForTesting(true);
        m_questionKinds = CQuestionElement::RegisterKinds();
        course = user.file("Übungen/Kürs.QXC");
        fs::create_directories(user.file("Übungen"));
        // Made under a plain name, then given the author's.
        const std::string made = user.file("made.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(made, samplecourse::SampleSpec()));
        fs::rename(made, course);
        // A menu takes the author's queued choice. One that pops up with
        // nothing queued, or a loop that waits for the mouse, would wait
        // for a hand that never comes: it fails the test naming what it
        // offered, and ends at once choosing nothing.
        answers.onTracking = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.caption == "TrackPopupMenu" && !menuChoices.empty())
                return NextMenuChoice(menuChoices);
            ADD_FAILURE() << "unexpected " << testsupport::DescribeModalStep(step);
            return IDCANCEL;
        };
    }
    void TearDown() override
    {
        AuthorRoad::TearDown();
        if (!previousRoot.IsEmpty())
            g_regTemplateDirectory.SetValue(previousRoot);
        platform::UseSilentAudioForTesting(false);
    }

    // The author's template folder, with the group "Vorlagen Ä": a picture
    // template whose pictures lie beside it in the group folder, a film
    // template whose film lies in the folder named like it, and a template
    // naming a picture it does not bring.
    void MakeGroup()
    {
        root = user.file("Vorlagen");
        const std::string group = root + "/" + kGroupFolder;
        fs::create_directories(group + "/FILM");
        WriteText(group + "/GROUP.DAT", std::string(kGroupName) + "\r\nPictures and films");
        WriteText(group + "/PICT.KXF",
                               "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Pict\";\n"
                               "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PIC24.BMP\";};\n"
                               "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=40;HEIGHT=30;MEDIA=\"LOCALS.GIF\";};\n"
                               "};};};\n");
        WriteText(group + "/FILM.KXF",
                               "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Film\";\n"
                               "OBJECT:VIDEO{XPOS=40;YPOS=40;WIDTH=160;HEIGHT=120;MEDIA=\"FILM.AVI\";};\n"
                               "};};};\n");
        WriteText(group + "/GONE.KXF",
                               "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Gone\";\n"
                               "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PIC24.BMP\";};\n"
                               "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"GONE.BMP\";};\n"
                               "};};};\n");
        fs::copy_file(RoadFixture("PIC24.BMP"), group + "/PIC24.BMP");
        fs::copy_file(RoadFixture("LOCALS.GIF"), group + "/LOCALS.GIF");
        fs::copy_file(std::string(MEDIA_TEST_DATA) + "/rgb-sound.avi", group + "/FILM/FILM.AVI");
        previousRoot = g_regTemplateDirectory.GetValue();
        g_regTemplateDirectory.SetValue(root.c_str());
    }

    // A click where the window shows the rectangle, taken by whatever is
    // drawn there (a list's rows, say).
    static void ClickIn(CWnd& wnd, const CRect& rc)
    {
        const POINT at = rc.CenterPoint();
        platform::SimulateMouseButtonAt(wnd.GetSafeHwnd(), WM_LBUTTONDOWN, at);
        platform::SimulateMouseButtonAt(wnd.GetSafeHwnd(), WM_LBUTTONUP, at);
        AfxPumpPendingMessages();
    }

    // Page > Template, OK to the warning, then in the template manager a
    // click on the group, one on the template's picture and one on OK.
    // False when the group or the template was not there to click.
    bool ApplyTemplate(const char* group, const char* name)
    {
        bool picked = false;
        answers.Reply("All page elements will be deleted.", IDOK);
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_TEMPLATE_MANAGER)
                return std::nullopt;
            auto* page = static_cast<CTemplateManagerPage*>(step.window);
            // The author's hand, once the manager is on the screen.
            hand.Post([&picked, page, group, name] {
                testsupport::RunUntil(
                    [&] {
                        return !page->IsScanning() && page->IsWindowVisible() &&
                               page->m_listGroups.FindStringExact(-1, group) >= 0;
                    },
                    5000);
                const int nGroup = page->m_listGroups.FindStringExact(-1, group);
                if (nGroup >= 0) {
                    CRect rc;
                    page->m_listGroups.GetItemRect(nGroup, &rc);
                    ClickIn(page->m_listGroups, rc);
                }
                CTemplatePreviewList& list = page->m_preview;
                for (int i = 0; i < list.GetItemCount(); ++i)
                    if (list.GetItemName(i) == name) {
                        ClickIn(list, list.GetItemRect(i));
                        picked = list.GetSelectedItem() == i;
                    }
                if (!picked) {
                    ADD_FAILURE() << "no template " << name << " among " << list.GetItemCount() << " of group "
                                  << group << " (" << nGroup << ", selected " << page->m_listGroups.GetCurSel()
                                  << ")";
                    page->EndDialog(IDCANCEL);
                    return;
                }
                CWnd* ok = page->GetDlgItem(IDOK);
                if (!ok || !ok->IsWindowEnabled()) {
                    // No click would end the manager: it is closed rather than left waiting.
                    ADD_FAILURE() << "the template manager offers no OK to click";
                    page->EndDialog(IDCANCEL);
                    return;
                }
                CRect rcOk;
                ok->GetClientRect(&rcOk);
                ClickIn(*ok, rcOk);
            });
            return std::nullopt;
        };
        Command(ID_EDIT_TEMPLATE);
        answers.onDialog = nullptr;
        answers.ClearReplies();
        return picked;
    }

    CPage* Page() const { return View()->GetCurrentPage(); }
    CPageElement* Slot(PageSlotTable table, int i) const { return Page() ? Page()->GetSlot(table, i) : nullptr; }
    int Count(PageSlotTable table) const { return Page() ? Page()->GetCount(table) : -1; }
    // The picture's pixels as the page shows them.
    testpixels::WindowPixels Shown(CPageElement* element)
    {
        CWnd* wnd = element ? element->GetElementWindow() : nullptr;
        if (!wnd)
            return {};
        CRect rc;
        wnd->GetClientRect(&rc);
        return testpixels::DrawnPixels(*wnd, rc.Width(), rc.Height());
    }
    // The picture template's page: PIC24.BMP red above blue, LOCALS.GIF green.
    void ExpectPicturesShown()
    {
        ASSERT_EQ(2, Count(PageSlotTable::Images));
        std::map<std::string, CPageElement*> byName;
        for (int i = 0; i < PAGE_MAX_IMAGES; ++i)
            if (auto* image = dynamic_cast<CImageElement*>(Slot(PageSlotTable::Images, i)))
                byName[image->GetImage().GetFileName().GetString()] = image;
        ASSERT_EQ(1u, byName.count("PIC24.BMP"));
        ASSERT_EQ(1u, byName.count("LOCALS.GIF"));
        const auto pic = Shown(byName["PIC24.BMP"]);
        ASSERT_FALSE(pic.Empty());
        EXPECT_TRUE(IsColour(pic.At(pic.width / 2, pic.height / 4), 255, 0, 0));
        EXPECT_TRUE(IsColour(pic.At(pic.width / 2, pic.height * 3 / 4), 0, 0, 255));
        const auto gif = Shown(byName["LOCALS.GIF"]);
        ASSERT_FALSE(gif.Empty());
        EXPECT_TRUE(IsColour(gif.At(gif.width / 2, gif.height / 2), 0, 255, 0));
    }
    // The film template's page: the film shows its first picture (red) and
    // plays from the element's menu.
    void ExpectFilmShownAndPlays()
    {
        ASSERT_EQ(1, Count(PageSlotTable::Videos));
        auto* film = dynamic_cast<CMciElement*>(Slot(PageSlotTable::Videos, 0));
        ASSERT_NE(nullptr, film);
        EXPECT_EQ(std::string("FILM.AVI"), film->GetMediaFileName().GetString());
        CMciElementWnd& wnd = film->GetWindow();
        ASSERT_NE(nullptr, wnd.GetDevice()) << (answers.messages.empty() ? "" : answers.messages.back());
        COLORREF c = 0;
        ASSERT_TRUE(testsupport::RunUntil([&] { return wnd.GetDevice()->FramePixel(80, 60, c) != FALSE; }, 5000));
        EXPECT_EQ('R', testsupport::FilmHue(c));
        ChooseFromFilmMenu(wnd, ID_VIDEO_PLAY);
        EXPECT_TRUE(testsupport::RunUntil([&] { return wnd.GetPosition() > 0; }, 5000));
        ChooseFromFilmMenu(wnd, ID_VIDEO_STOP);
    }
    // A right click on the film and the choice from the menu it pops up. A
    // choice no menu took is not left queued for a later menu.
    void ChooseFromFilmMenu(CMciElementWnd& wnd, UINT nChoice)
    {
        menuChoices.assign(1, nChoice);
        wnd.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
        wnd.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        AfxPumpPendingMessages();
        EXPECT_TRUE(menuChoices.empty()) << "the film popped up no menu for choice " << nChoice;
        menuChoices.clear();
    }
    // The saved course's sub-files (the store names files as the program
    // does, in Windows-1252).
    std::map<std::string, std::string> Saved() const
    {
        return Records(platform::ProgramPath(course).GetString());
    }
    std::map<std::string, std::string> SavedPages() const
    {
        return PageRecords(platform::ProgramPath(course).GetString());
    }
    // Every medium a saved page names is in the course.
    void ExpectEveryMediumHeld()
    {
        const auto records = Saved();
        ASSERT_FALSE(records.empty());
        for (const auto& [page, text] : SavedPages())
            for (const std::string& name : NamedMedia(text))
                EXPECT_EQ(1u, records.count(name)) << page << " names " << name << ", which the course lacks";
    }
    void ExpectNoLoadComplaints()
    {
        for (const std::string& m : answers.messages) {
            EXPECT_EQ(std::string::npos, m.find("Cannot find")) << m;
            EXPECT_EQ(std::string::npos, m.find("Can't Load")) << m;
            EXPECT_EQ(std::string::npos, m.find("could not be applied")) << m;
        }
    }

    std::string course;
    std::string root;
    CString previousRoot;
    std::deque<UINT> menuChoices;
    testsupport::TimerHand hand;
    CMediaElementKinds mediaKinds;
    CElementKindRegistration imageKind{
        PageElementKind{"IMAGE", PageSlotTable::Images,
                        [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                            return std::make_unique<CImageElement>(context);
                        },
                        nullptr}};
    std::vector<std::unique_ptr<CElementKindRegistration>> m_questionKinds;
};

TEST_F(TemplateRoad, APictureAndAFilmTemplateBringTheirMediaIntoTheCourse)
{
    Start(TRUE, course);
    MakeGroup();

    // The first page takes the picture template, the next the film's.
    ASSERT_TRUE(ApplyTemplate(kGroupName, "Pict"));
    ExpectNoLoadComplaints();
    ExpectPicturesShown();
    const int nPictures = View()->GetShownPageIndex();
    Command(ID_NEXT_PAGE);
    ASSERT_NE(nPictures, View()->GetShownPageIndex());
    ASSERT_TRUE(ApplyTemplate(kGroupName, "Film"));
    ExpectNoLoadComplaints();
    ExpectFilmShownAndPlays();
    ASSERT_TRUE(Save());

    const auto records = Saved();
    for (const char* name : {"PIC24.BMP", "LOCALS.GIF", "FILM.AVI"})
        EXPECT_EQ(1u, records.count(name)) << name;
    EXPECT_EQ(FileBytes(RoadFixture("PIC24.BMP")), records.at("PIC24.BMP"));
    ExpectEveryMediumHeld();

    // Opened again, with the template folder gone: the pages show what the
    // course holds.
    Quit();
    fs::remove_all(root);
    answers.messages.clear();
    Reopen(course);
    ASSERT_EQ(nPictures, View()->GetShownPageIndex());
    ExpectPicturesShown();
    Command(ID_NEXT_PAGE);
    ExpectFilmShownAndPlays();
    ExpectNoLoadComplaints();
}

// A group of 105 templates in the manager: the wheel turned over the
// pictures moves the rows a row a notch; Down goes a row on, End to the
// last template and Home to the first, the list following each; Return
// then takes the template the keys chose.
TEST_F(TemplateRoad, ALongListOfTemplatesMovesByWheelAndKeys)
{
    Start(TRUE, course);
    MakeGroup();
    const std::string many = root + "/Viele";
    fs::create_directories(many);
    WriteText(many + "/GROUP.DAT", "Viele\r\n105 pages");
    fs::copy_file(RoadFixture("PIC24.BMP"), many + "/PIC24.BMP");
    const int kTemplates = 105;
    auto name = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "T%03d", i);
        return std::string(text);
    };
    for (int i = 0; i < kTemplates; ++i)
        WriteText(many + "/" + name(i) + ".KXF", "OBJECT:COURSE\n{ OBJECT:BOOK\n    { OBJECT:PAGE\n      { ?PCH_5 = \"" +
                                                     name(i) + "\"; ?PCH_6 = \"PIC24.BMP\"; };\n    };\n};\n");

    struct Seen {
        int nRowHeight = 0;
        int nColumns = 0;
        int nWheelDown = 0, nWheelUp = 0; // how far the first row moved
        int nAfterDown = -1, nAfterEnd = -1, nAfterHome = -1;
        bool bDownShown = false, bEndShown = false, bHomeShown = false;
        std::string chosen;
    } seen;
    answers.Reply("All page elements will be deleted.", IDOK);
    answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_TEMPLATE_MANAGER)
            return std::nullopt;
        auto* page = static_cast<CTemplateManagerPage*>(step.window);
        hand.Post([&seen, page, kTemplates] {
            testsupport::RunUntil(
                [&] {
                    return !page->IsScanning() && page->IsWindowVisible() &&
                           page->m_listGroups.FindStringExact(-1, "Viele") >= 0;
                },
                5000);
            const int nGroup = page->m_listGroups.FindStringExact(-1, "Viele");
            CRect rc;
            page->m_listGroups.GetItemRect(nGroup, &rc);
            ClickIn(page->m_listGroups, rc);
            CTemplatePreviewList& list = page->m_preview;
            if (list.GetItemCount() != kTemplates) {
                ADD_FAILURE() << list.GetItemCount() << " templates listed";
                page->EndDialog(IDCANCEL);
                return;
            }
            CRect client;
            list.GetClientRect(&client);
            auto shown = [&](int i) {
                const CRect item = list.GetItemRect(i);
                return item.top >= client.top && item.bottom <= client.bottom;
            };
            seen.nRowHeight = list.GetItemRect(0).Height();
            while (seen.nColumns < kTemplates && list.GetItemRect(seen.nColumns).top == list.GetItemRect(0).top)
                ++seen.nColumns;
            // The wheel over the first picture: three notches down, one up.
            const CPoint onPicture(list.GetItemRect(0).CenterPoint().x, list.GetItemRect(0).top + 20);
            const int nTop = list.GetItemRect(0).top;
            for (int n = 0; n < 3; ++n)
                platform::SimulateWheelAt(list.GetSafeHwnd(), onPicture, -120);
            AfxPumpPendingMessages();
            seen.nWheelDown = nTop - list.GetItemRect(0).top;
            const int nDown = list.GetItemRect(0).top;
            platform::SimulateWheelAt(list.GetSafeHwnd(), onPicture, 120);
            AfxPumpPendingMessages();
            seen.nWheelUp = list.GetItemRect(0).top - nDown;
            // A click on a template in view, then the keys.
            int nFirst = 0;
            while (nFirst < kTemplates && !shown(nFirst))
                ++nFirst;
            ClickIn(list, list.GetItemRect(nFirst));
            auto key = [&](UINT vk) {
                platform::SimulateKeyToFocus(page->GetSafeHwnd(), vk, true);
                platform::SimulateKeyToFocus(page->GetSafeHwnd(), vk, false);
                AfxPumpPendingMessages();
            };
            for (int n = 0; n < 3; ++n)
                key(VK_DOWN);
            seen.nAfterDown = list.GetSelectedItem() - nFirst;
            seen.bDownShown = list.GetSelectedItem() >= 0 && shown(list.GetSelectedItem());
            key(VK_END);
            seen.nAfterEnd = list.GetSelectedItem();
            seen.bEndShown = shown(kTemplates - 1);
            key(VK_HOME);
            seen.nAfterHome = list.GetSelectedItem();
            seen.bHomeShown = shown(0);
            key(VK_END);
            seen.chosen = list.GetItemName(list.GetSelectedItem()).GetString();
            key(VK_RETURN);
            if (page->IsWindowVisible())
                page->EndDialog(IDCANCEL);
        });
        return std::nullopt;
    };
    Command(ID_EDIT_TEMPLATE);
    answers.onDialog = nullptr;
    answers.ClearReplies();

    ASSERT_GT(seen.nRowHeight, 0);
    EXPECT_EQ(seen.nWheelDown, 3 * seen.nRowHeight);
    EXPECT_EQ(seen.nWheelUp, seen.nRowHeight);
    // Three rows on.
    EXPECT_EQ(seen.nAfterDown, 3 * seen.nColumns);
    EXPECT_TRUE(seen.bDownShown);
    EXPECT_EQ(seen.nAfterEnd, kTemplates - 1);
    EXPECT_TRUE(seen.bEndShown);
    EXPECT_EQ(seen.nAfterHome, 0);
    EXPECT_TRUE(seen.bHomeShown);
    EXPECT_EQ(seen.chosen, name(kTemplates - 1));
    // Return took the last template: the page is that template's.
    ExpectNoLoadComplaints();
    EXPECT_EQ(0, Count(PageSlotTable::Images));
    EXPECT_TRUE(Save());
}

TEST_F(TemplateRoad, AMediumTheTemplateDoesNotBringIsNamedOnceAndLeftOff)
{
    Start(TRUE, course);
    MakeGroup();
    ASSERT_TRUE(ApplyTemplate(kGroupName, "Gone"));
    int told = 0;
    for (const std::string& m : answers.messages)
        told += m.find("GONE.BMP") != std::string::npos;
    EXPECT_EQ(1, told);
    ExpectNoLoadComplaints();
    // The picture it brings is shown; the one whose file is missing is left
    // off the page rather than kept as an empty frame.
    ASSERT_EQ(1, Count(PageSlotTable::Images));
    ASSERT_TRUE(Save());
    ExpectEveryMediumHeld();
    for (const auto& [page, text] : SavedPages())
        EXPECT_FALSE(Contains(text, "GONE.BMP")) << page;
    EXPECT_EQ(0u, Saved().count("GONE.BMP"));
}

// Templates whose picture cannot be shown beside one that shows: too large
// (an 8000 x 8000 CMYK JPEG made by ImageMagick, tests/images/data/big), a
// JPEG whose header claims 8000 x 8000 over 791 bytes, and a PNG cut inside
// its picture data (tests/images/data/damaged). The picture is told once, as
// Insert > Image tells it, and left off the page; the course never holds its
// file. (The big one came into the course and onto the page as a grey
// element, without a word; the lying and the damaged ones came in as grey
// elements, kept with the course.) Each is in the group alone, its name
// first, so that the manager shows it without scrolling.
TEST_F(TemplateRoad, APictureThatCannotBeShownIsToldOnceAndLeftOff)
{
    Start(TRUE, course);
    MakeGroup();
    const std::string group = root + "/" + kGroupFolder;
    const struct {
        const char* fixture;
        const char* name;
        const char* layout;
        const char* told;
    } pictures[] = {
        {"big/jpeg_cmyk_8000x8000_cut.jpg", "RIESIG.JPG", "Bild Riesig", "too large"},
        {"damaged/lying.jpg", "LUEGE.JPG", "Bild Luege", "its header claims 8,000 x 8,000 pixels, more than its file of 791 bytes"},
        {"damaged/halfway.png", "KAPUTT.PNG", "Bild Kaputt", "cannot be shown: the file is damaged"},
    };
    for (const auto& picture : pictures) {
        const std::string name = picture.name;
        const std::string layout = picture.layout;
        WriteText(group + "/" + name.substr(0, name.find('.')) + ".KXF",
                  "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"" + layout + "\";\n"
                  "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PIC24.BMP\";};\n"
                  "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"" + name + "\";};\n"
                  "};};};\n");
        fs::copy_file(std::string(IMAGES_TEST_DATA) + "/" + picture.fixture, group + "/" + name);
        SCOPED_TRACE(picture.fixture);
        answers.messages.clear();
        ASSERT_TRUE(ApplyTemplate(kGroupName, layout.c_str()));
        int told = 0;
        for (const std::string& m : answers.messages)
            told += m.find(name) != std::string::npos && m.find(picture.told) != std::string::npos &&
                    m.find("It is not put on the page.") != std::string::npos;
        EXPECT_EQ(1, told) << (answers.messages.empty() ? "" : answers.messages.back());
        ExpectNoLoadComplaints();
        ASSERT_EQ(1, Count(PageSlotTable::Images));
        EXPECT_FALSE(CAppFile::SubFileExists(View()->GetDocumentStore(), name.c_str()));
        ASSERT_TRUE(Save());
        ExpectEveryMediumHeld();
        for (const auto& [page, text] : SavedPages())
            EXPECT_FALSE(Contains(text, name)) << page;
        EXPECT_EQ(0u, Saved().count(name));
        fs::remove(group + "/" + name.substr(0, name.find('.')) + ".KXF");
    }
}

// A new user's template folder is empty: Page > Template offers the layouts
// that come with the program, and each lays out a page of its own.
struct Layout {
    const char* name;
    int editors;
    int images;
    int questions;
    int gradients;
};
const Layout kLayouts[] = {
    {"Title Page", 2, 0, 0, 1},
    {"Picture and Text", 2, 1, 0, 0},
    {"Question Page", 1, 0, 1, 0},
};

TEST_F(TemplateRoad, TheLayoutsThatComeWithTheProgramApplyCleanly)
{
    ASSERT_EQ(std::size(kLayouts), samplecourse::TemplateLayouts().size());
    Start(TRUE, course);
    const CString fresh = g_regTemplateDirectory.GetValue();
    ASSERT_FALSE(fs::exists(std::string(fresh.GetString())));
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        answers.messages.clear();
        const int nPage = View()->GetShownPageIndex();
        ASSERT_TRUE(ApplyTemplate("Main", layout.name));
        // The warning only.
        EXPECT_TRUE(answers.messages.size() == 1u) << answers.messages.back();
        EXPECT_EQ(nPage, View()->GetShownPageIndex());
        EXPECT_EQ(layout.editors, Count(PageSlotTable::Editors));
        EXPECT_EQ(layout.images, Count(PageSlotTable::Images));
        EXPECT_EQ(layout.questions, Count(PageSlotTable::Questions));
        EXPECT_EQ(layout.gradients, Count(PageSlotTable::Gradient));
        Command(ID_NEXT_PAGE);
    }
    ASSERT_TRUE(Save());
    ExpectEveryMediumHeld();
    const auto saved = Saved();
    std::string names;
    for (const auto& [name, text] : saved)
        names += name + " ";
    EXPECT_EQ(1u, saved.count("LAYOUT.PNG")) << names;
    // The author's own copy of the group, which the manager can change.
    EXPECT_TRUE(fs::exists(std::string(fresh.GetString()) + "/Main/PICTEXT/LAYOUT.PNG"));
}

// A template whose picture the course cannot take (the working copy's disk
// is full) is not applied: the page keeps its elements, the author hears
// once that the disk is full, and nothing the template brought stays in the
// course. (It was applied without the picture, and the picture it brought
// before stayed.)
TEST_F(TemplateRoad, ATemplateWhosePictureTheDiskCannotTakeLeavesThePageAsItWas)
{
    SmallCache cache(user.file("kleiner Cache"), 8u << 20);
    ASSERT_TRUE(cache.made);
    if (!cache.disk.Available())
        GTEST_SKIP() << "no small file system can be mounted here";
    CProgramSetup program;
    Start(TRUE, course);
    MakeGroup();
    const std::string group = root + "/" + kGroupFolder;
    WriteText(group + "/GROSS.KXF", "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Gross\";\n"
                                    "OBJECT:IMAGE{XPOS=40;YPOS=40;WIDTH=80;HEIGHT=60;MEDIA=\"PIC24.BMP\";};\n"
                                    "OBJECT:IMAGE{XPOS=200;YPOS=40;WIDTH=200;HEIGHT=200;MEDIA=\"GROSS.BMP\";};\n"
                                    "};};};\n");
    testsupport::WriteSolidBmp(group + "/GROSS.BMP", 1200, 1000, 200, 40, 40);
    const int nEditors = Count(PageSlotTable::Editors);
    const int nImages = Count(PageSlotTable::Images);
    ASSERT_TRUE(cache.disk.FillLeaving(1u << 20));
    answers.messages.clear();
    ASSERT_TRUE(ApplyTemplate(kGroupName, "Gross"));
    std::vector<std::string> told;
    for (const std::string& m : answers.messages)
        if (m.rfind("All page elements will be deleted.", 0) != 0)
            told.push_back(m);
    ASSERT_EQ(1u, told.size()) << (told.empty() ? std::string("no message") : told.back());
    EXPECT_EQ(0u, told[0].rfind("The template could not be applied.\n", 0)) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("\nThe disk is full.")) << told[0];
    EXPECT_EQ(nEditors, Count(PageSlotTable::Editors));
    EXPECT_EQ(nImages, Count(PageSlotTable::Images));

    ASSERT_TRUE(cache.Emptied());
    Doc()->SetModifiedFlag(TRUE);
    ASSERT_TRUE(Save());
    const auto saved = Saved();
    for (const char* medium : {"PIC24.BMP", "GROSS.BMP"})
        EXPECT_EQ(0u, saved.count(medium)) << medium;
    EXPECT_EQ(std::vector<std::string>(), storetest::StoreProblems(course));
}

} // namespace
